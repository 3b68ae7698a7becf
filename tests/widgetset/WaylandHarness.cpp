/*
 * Drives the Wayland widget set from outside, through a compositor of the test's own: input goes
 * in by way of sway, and sizes and pixels come back from its window tree and screen captures.
 * Start has to succeed before Create, since it sets the environment by which a Wayland client
 * finds its compositor. Windows are looked up by app id and the handle passed in is ignored, so it
 * cannot tell two windows apart.
 */
#include "WaylandHarness.h"

#include <stdlib.h>

#include <algorithm>

#include "harness/WaitUntil.h"
#include "toolkit/graphics/PngFile.h"
#include "toolkit/widgetset/wayland/WaylandWidgetSet.h"

namespace {

const char* const AppId = "skyconformance";  // the class below in lower case: sway places it at (40, 30)

}  // namespace

bool TWaylandHarness::Start(std::string& Why) {
  if (!TSwayCompositor::Installed()) {
    Why = "sway, wayvnc, grim or wtype is not installed";
    return false;
  }
  if (!Sway.Start(Why)) return false;
  setenv("XDG_RUNTIME_DIR", Sway.RuntimeDir().c_str(), 1);
  setenv("WAYLAND_DISPLAY", Sway.Display().c_str(), 1);
  // libwayland prefers an inherited socket named here over WAYLAND_DISPLAY, which would bypass the
  // private compositor.
  unsetenv("WAYLAND_SOCKET");
  return true;
}

std::unique_ptr<TWidgetSet> TWaylandHarness::Create() {
  std::unique_ptr<TWidgetSet> Created = CreateWaylandWidgetSet("SkyConformance");
  Set = Created.get();
  return Created;
}

bool TWaylandHarness::PumpUntil(TWidgetSet& Set, const std::function<bool()>& Done) {
  const TMonoTime End = Set.Now() + std::chrono::seconds(10);
  for (;;) {
    // Dropping the picture before each check lets all pixel reads within one Done share a capture,
    // while the next turn sees fresh contents. Done is tested before the deadline, so a condition
    // met during the last wait still counts.
    Pictured = false;
    if (Done()) return true;
    if (Set.Now() >= End) return false;
    Set.WaitEvents(std::min(End, Set.Now() + std::chrono::milliseconds(20)));
  }
}

bool TWaylandHarness::Locate(TSwayWindow& Window) { return FindSwayWindow(Sway.Tree(), AppId, Window); }

TSize TWaylandHarness::ClientSize(TNativeWindow&) {
  TSwayWindow W;
  return Locate(W) ? TSize{W.Width, W.Height} : TSize{};
}

TPixel TWaylandHarness::Shown(TNativeWindow&, std::int32_t X, std::int32_t Y) {
  if (!Pictured) {
    Picture.clear();
    const std::string Path = Sway.RuntimeDir() + "/picture.png";
    if (Locate(Placed) && Sway.Capture(Placed.X, Placed.Y, Placed.Width, Placed.Height, Path)) {
      TPngImage Image = LoadPng(Path);
      PictureWidth = Image.Width;
      Picture = std::move(Image.Pixels);
    }
    // Set even when the capture failed: Picture is then empty, every read until the next turn
    // reports no pixel, and the capture is not repeated for each one.
    Pictured = true;
  }
  // X needs its own check: in a picture 100 wide, (100, 0) would otherwise read index 100, the
  // first pixel of row 1.
  if (X < 0 || Y < 0 || X >= PictureWidth || std::size_t(Y) * std::size_t(PictureWidth) + std::size_t(X) >= Picture.size())
    return 0xFF000000;  // no pixel there: differs from every colour
  return Picture[std::size_t(Y) * std::size_t(PictureWidth) + std::size_t(X)] & 0xFFFFFF;
}

void TWaylandHarness::Resize(TNativeWindow&, std::int32_t Width, std::int32_t Height) {
  Sway.Command(std::string("[app_id=\"") + AppId + "\"] resize set width " + std::to_string(Width) +
               " px height " + std::to_string(Height) + " px");
}

// Buttons is the state to hold, not a change. For a window placed at (40, 30), client point (5, 7)
// becomes (45, 37).
void TWaylandHarness::Pointer(std::int32_t X, std::int32_t Y, unsigned Buttons) {
  TSwayWindow W;
  Locate(W);
  Sway.Pointer(W.X + X, W.Y + Y, Buttons);
}

void TWaylandHarness::Click(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
  Press(W, X, Y);
  Pointer(X, Y, 0);
}

void TWaylandHarness::Press(TNativeWindow&, std::int32_t X, std::int32_t Y) {
  Pointer(X, Y, 0);
  Pointer(X, Y, 1);
}

void TWaylandHarness::Release(TNativeWindow&, std::int32_t X, std::int32_t Y) {
  // The move is made with the button still held, so the program sees a drag before the release.
  Pointer(X, Y, 1);
  Pointer(X, Y, 0);
}

void TWaylandHarness::Key(TNativeWindow&, TKey Key) {
  Sway.Command(std::string("[app_id=\"") + AppId + "\"] focus");
  const char* Name = Key == TKey::Return ? "Return" : Key == TKey::Space ? "space" : Key == TKey::Escape ? "Escape"
                     : Key == TKey::Tab  ? "Tab" : Key == TKey::Left ? "Left" : Key == TKey::Right ? "Right" : "a";
  Sway.Key(Name);
}

void TWaylandHarness::AskToClose(TNativeWindow&) { Sway.Command(std::string("[app_id=\"") + AppId + "\"] kill"); }
