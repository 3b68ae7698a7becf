/*
 * Runs the X11 widget set against a private Xvfb and watches it over a second connection, Probe,
 * so sizes and pixels are what the server holds, not what the toolkit believes. Start must succeed
 * before the rest: it sets DISPLAY for the widget set and for the xdotool processes, and opens
 * Probe. Sizing, exposure, focus and close requests go through Probe, while clicks and keys come
 * from xdotool. Requests on Probe that have no reply are followed by XSync, as they could
 * otherwise wait in its output buffer.
 */
#include "X11Harness.h"

#include "toolkit/widgetset/x11/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdlib.h>

#include "AtspiReader.h"
#include "harness/ChildProcess.h"
#include "toolkit/widgetset/x11/X11WidgetSet.h"

namespace {

// The cast is to a reference, so a window of another widget set throws std::bad_cast.
Window HandleOf(TNativeWindow& W) { return dynamic_cast<TX11Window&>(W).Handle(); }

bool Xdotool(const std::vector<std::string>& Args) {
  std::vector<std::string> Argv = {"xdotool"};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  return RunProgram(Argv) == 0;
}

}  // namespace

TX11Harness::~TX11Harness() {
  // The destructor's body runs before the members are destroyed, so the connection closes while
  // Server still exists.
  if (Probe) XCloseDisplay(Probe);
}

bool TX11Harness::Start(std::string& Why) {
  if (!TXvfbServer::Installed() || !ProgramInstalled("xdotool")) {
    Why = "Xvfb or xdotool is not installed";
    return false;
  }
  if (!Server.Start("1280x1024x24")) {
    Why = "Xvfb did not start";
    return false;
  }
  setenv("DISPLAY", Server.Display().c_str(), 1);
  Probe = XOpenDisplay(Server.Display().c_str());
  if (!Probe) Why = "no second connection to Xvfb";
  return Probe != nullptr;
}

std::unique_ptr<TWidgetSet> TX11Harness::Create() {
  std::unique_ptr<TWidgetSet> Created = CreateX11WidgetSet("SkyConformance");
  Set = Created.get();
  return Created;
}

bool TX11Harness::ReadAccessibleTree(TNativeWindow&, std::optional<TAccessibleNode>& Tree, std::string& Why) {
  return Bus.ReadTree(*Set, Tree, Why);
}

TPoint TX11Harness::ClientOrigin(TNativeWindow& W) {
  int X = 0, Y = 0;
  Window Child = 0;
  // Maps the window's own (0, 0) to root coordinates, which holds even when the window is not a
  // direct child of the root.
  XTranslateCoordinates(Probe, HandleOf(W), DefaultRootWindow(Probe), 0, 0, &X, &Y, &Child);
  return {X, Y};
}

bool TX11Harness::RequestAction(TNativeWindow&, std::uint64_t Object, std::int32_t Action) {
  return Bus.RequestAction(*Set, Object, Action);
}

TSize TX11Harness::ClientSize(TNativeWindow& W) {
  XWindowAttributes A{};
  XGetWindowAttributes(Probe, HandleOf(W), &A);
  return {A.width, A.height};
}

TPixel TX11Harness::Shown(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
  XImage* I = XGetImage(Probe, HandleOf(W), X, Y, 1, 1, AllPlanes, ZPixmap);
  if (!I) return 0xFF000000;  // no pixel there: differs from every colour
  // Clearing the top byte also keeps a real pixel from ever equalling the no-pixel value above.
  const TPixel P = TPixel(XGetPixel(I, 0, 0)) & 0x00FFFFFF;  // a 24-bit TrueColor screen
  XDestroyImage(I);
  return P;
}

void TX11Harness::Resize(TNativeWindow& W, std::int32_t Width, std::int32_t Height) {
  XResizeWindow(Probe, HandleOf(W), unsigned(Width), unsigned(Height));
  XSync(Probe, False);
}

bool TX11Harness::LoseArea(TNativeWindow& W, const TRect& Area) {
  // True makes the server send Expose events for the cleared area, which is what makes the program
  // repaint. A width or height of 0 does not mean nothing to X: the area then reaches to the
  // window's edge.
  XClearArea(Probe, HandleOf(W), Area.Left, Area.Top, unsigned(Area.Width()), unsigned(Area.Height()), True);
  XSync(Probe, False);
  return true;
}

void TX11Harness::Click(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
  // One xdotool run does both steps in order: the pointer moves to the window's own coordinates,
  // then button 1 is pressed and released.
  Xdotool({"mousemove", "--window", std::to_string(HandleOf(W)), std::to_string(X), std::to_string(Y), "click", "1"});
}

void TX11Harness::Press(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
  // The button stays down after xdotool exits, because its state lives in the server; Release, a
  // separate process, lets it go.
  Xdotool({"mousemove", "--window", std::to_string(HandleOf(W)), std::to_string(X), std::to_string(Y), "mousedown", "1"});
}

void TX11Harness::Release(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
  Xdotool({"mousemove", "--window", std::to_string(HandleOf(W)), std::to_string(X), std::to_string(Y), "mouseup", "1"});
}

void TX11Harness::Key(TNativeWindow& W, TKey Key) {
  // xdotool is given no window for the key, so the key goes to whichever has the focus. The XSync
  // matters here: xdotool uses another connection, and its key could overtake a focus request
  // still buffered on this one.
  XSetInputFocus(Probe, HandleOf(W), RevertToParent, CurrentTime);
  XSync(Probe, False);
  const char* Name = Key == TKey::Return ? "Return" : Key == TKey::Space ? "space" : Key == TKey::Escape ? "Escape"
                     : Key == TKey::Tab  ? "Tab" : Key == TKey::Left ? "Left" : Key == TKey::Right ? "Right" : "a";
  Xdotool({"key", Name});
}

void TX11Harness::AskToClose(TNativeWindow& W) {
  // The message a window manager sends to ask a window to close: the window stays, and its program
  // decides. Format 32 means the data is read as longs, with the protocol's atom first and a
  // timestamp second.
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = HandleOf(W);
  E.xclient.message_type = XInternAtom(Probe, "WM_PROTOCOLS", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = long(XInternAtom(Probe, "WM_DELETE_WINDOW", False));
  E.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client selected.
  XSendEvent(Probe, HandleOf(W), False, NoEventMask, &E);
  XSync(Probe, False);
}
