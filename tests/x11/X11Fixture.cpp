/*
 * Runs a test against a private X server and checks the outcome from two sides. SetUp starts the
 * server, then the widget set and a second connection, Probe. Windows opened through the widget
 * set report to a sink, and the pumping helpers run its loop so that those events arrive. Pixels
 * and properties are read over Probe, so they show what the server holds rather than what the
 * widget set believes. TearDown drops the windows first, then the widget set, then Probe.
 */
#include "X11Fixture.h"

#include <X11/Xatom.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <bit>
#include <chrono>

#include "harness/WaitUntil.h"

int TRecordingSink::Count(TWindowEvent::TKind K) const {
  return int(std::count_if(Events.begin(), Events.end(), [K](const TWindowEvent& E) { return E.Kind == K; }));
}

// The arithmetic is unsigned and each channel wraps at 256. X = 1, Y = 2, Seed = 1 gives R 6, G 17
// and B 14, so 0x06110E; G depends on Y and Seed alone.
TPixel PatternPixel(std::int32_t X, std::int32_t Y, std::uint32_t Seed) {
  const std::uint32_t R = (std::uint32_t(X) * 3 + std::uint32_t(Y) + Seed) & 0xFF;
  const std::uint32_t G = (std::uint32_t(Y) * 5 + Seed * 7) & 0xFF;
  const std::uint32_t B = (std::uint32_t(X) ^ (std::uint32_t(Y) * 7) ^ Seed) & 0xFF;
  return (R << 16) | (G << 8) | B;
}

void FillPattern(const TPixelSurface& S, std::uint32_t Seed) {
  for (std::int32_t Y = 0; Y < S.Height; ++Y)
    for (std::int32_t X = 0; X < S.Width; ++X) S.Row(Y)[X] = PatternPixel(X, Y, Seed);
}

void TX11Test::SetUp() {
  if (!TXvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(Server.Start(Geometry(), XvfbArguments())) << "Xvfb did not start";
  if (WithWindowManager()) {
    if (!ProgramInstalled("openbox")) GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(Server.StartWindowManager()) << "openbox did not start";
  }
  setenv("DISPLAY", Server.Display().c_str(), 1);
  // Without an in-process client, Set and Probe are left null here; a fixture may open Probe
  // itself, and TearDown closes it.
  if (!ConnectInProcess()) return;
  // Set or cleared before the widget set is made, so that a value inherited from the environment
  // does not decide the test.
  if (NoShm())
    setenv("SKY_NO_SHM", "1", 1);
  else
    unsetenv("SKY_NO_SHM");
  Set = CreateX11WidgetSet("Sky");
  Probe = XOpenDisplay(Server.Display().c_str());
  ASSERT_NE(Probe, nullptr);
}

void TX11Test::TearDown() {
  // Windows go before the widget set that made them. This also runs after a skipped or failed
  // SetUp, when Set and Probe may still be null.
  Windows.clear();
  Set.reset();
  if (Probe) XCloseDisplay(Probe);
  Probe = nullptr;
  unsetenv("SKY_NO_SHM");
}

TWindowParams TX11Test::Params(std::int32_t Left, std::int32_t Top, std::int32_t Width,
                               std::int32_t Height, const std::string& Caption) {
  TWindowParams P;
  P.Left = Left;
  P.Top = Top;
  P.ClientWidth = Width;
  P.ClientHeight = Height;
  P.Caption = Caption;
  return P;
}

TX11Window& TX11Test::Open(const TWindowParams& P, TRecordingSink& To) {
  // Windows owns the window, so the returned reference stays good until TearDown clears it, even
  // when the vector grows.
  Windows.push_back(Set->NewWindow(P, To));
  return dynamic_cast<TX11Window&>(*Windows.back());
}

TX11Window& TX11Test::OpenShown(const TWindowParams& P, TRecordingSink& To) {
  TX11Window& W = Open(P, To);
  W.Show();
  EXPECT_TRUE(PumpUntil([&] { return To.Count(TWindowEvent::TKind::Exposed) > 0; })) << "the window was never exposed";
  return W;
}

bool TX11Test::PumpUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const TMonoTime End = Set->Now() + std::chrono::milliseconds(TimeoutMs);
  // Done is asked before the clock, so a condition that already holds succeeds even with a timeout
  // of 0. The wait is cut into 20 ms slices to notice conditions that no event announces.
  while (!Done()) {
    if (Set->Now() >= End) return false;
    Set->WaitEvents(std::min(End, Set->Now() + std::chrono::milliseconds(20)));
  }
  return true;
}

void TX11Test::PumpFor(int Ms) {
  const TMonoTime End = Set->Now() + std::chrono::milliseconds(Ms);
  while (Set->Now() < End) Set->WaitEvents(End);
}

std::vector<TPixel> TX11Test::ReadPixels(Window W, const TRect& R) {
  std::vector<TPixel> Out;
  XImage* I = XGetImage(Probe, W, R.Left, R.Top, unsigned(R.Width()), unsigned(R.Height()), AllPlanes,
                        ZPixmap);
  if (!I) return Out;
  // Scales a channel of another width to 0..255: with mask 0xF800 the shift is 11 and Max is 31,
  // so 31 becomes 255 and 16 becomes 131.
  auto Widen = [](unsigned long V, unsigned long Mask) -> TPixel {
    const int Shift = std::countr_zero(Mask);
    const unsigned long Max = Mask >> Shift;
    return TPixel(((V & Mask) >> Shift) * 255 / Max);
  };
  for (std::int32_t Y = 0; Y < I->height; ++Y)
    for (std::int32_t X = 0; X < I->width; ++X) {
      const unsigned long V = XGetPixel(I, X, Y);
      Out.push_back((Widen(V, I->red_mask) << 16) | (Widen(V, I->green_mask) << 8) |
                    Widen(V, I->blue_mask));
    }
  XDestroyImage(I);
  return Out;
}

::testing::AssertionResult TX11Test::ShowsPixels(
    Window W, const TRect& R, const std::function<TPixel(std::int32_t, std::int32_t)>& Expected,
    int Tolerance, int TimeoutMs) {
  auto Near = [Tolerance](TPixel A, TPixel B) {
    for (int Shift : {0, 8, 16})
      if (std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)) > Tolerance) return false;
    return true;
  };
  std::vector<TPixel> Got;
  std::int64_t Bad = 0;
  std::string First;
  const bool Shown = WaitUntil(
      [&] {
        if (Set) Set->WaitEvents(Set->Now());  // a widget set of the test's own, if any
        Got = ReadPixels(W, R);
        Bad = 0;
        for (std::int32_t Y = R.Top; Y < R.Bottom && !Got.empty(); ++Y)
          for (std::int32_t X = R.Left; X < R.Right; ++X) {
            const TPixel G = Got[std::size_t((Y - R.Top) * R.Width() + (X - R.Left))];
            if (Near(G, Expected(X, Y))) continue;
            if (Bad++ == 0) {
              char Text[96];
              std::snprintf(Text, sizeof Text, "at (%d, %d) 0x%06X, expected 0x%06X", X, Y, G, Expected(X, Y));
              First = Text;
            }
          }
        // An empty read leaves Bad at 0, so emptiness has to be tested as well, or a failed read
        // would pass.
        return !Got.empty() && Bad == 0;
      },
      TimeoutMs);
  if (Shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (Got.empty() ? std::string("no image") : std::to_string(Bad) + " pixels differ, first " + First);
}

std::vector<unsigned char> TX11Test::Property(Window W, const char* Name, Atom* TypeOut,
                                              int* FormatOut) {
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::vector<unsigned char> Out;
  if (XGetWindowProperty(Probe, W, AtomNamed(Name), 0, 1 << 24, False, AnyPropertyType, &Type,
                         &Format, &Count, &After, &Data) == Success &&
      Data) {
    // Xlib hands back format 32 items as longs, 8 bytes each where long has 64 bits, so Format / 8
    // would copy half of them.
    const std::size_t Unit = Format == 32 ? sizeof(long) : std::size_t(Format / 8);
    Out.assign(Data, Data + Count * Unit);
  }
  if (Data) XFree(Data);
  if (TypeOut) *TypeOut = Type;
  if (FormatOut) *FormatOut = Format;
  return Out;
}

std::vector<long> TX11Test::Property32(Window W, const char* Name) {
  int Format = 0;
  std::vector<unsigned char> Raw = Property(W, Name, nullptr, &Format);
  // An absent property has format 0 and comes back empty, like one of another format.
  if (Format != 32) return {};
  std::vector<long> Out(Raw.size() / sizeof(long));
  std::memcpy(Out.data(), Raw.data(), Out.size() * sizeof(long));
  return Out;
}

std::string TX11Test::PropertyText(Window W, const char* Name) {
  std::vector<unsigned char> Raw = Property(W, Name);
  return std::string(Raw.begin(), Raw.end());
}

bool TX11Test::RunXdotool(const std::vector<std::string>& Args) {
  std::vector<std::string> Argv = {"xdotool"};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  return RunProgram(Argv) == 0;
}
