// Measures what presenting costs on the display in $DISPLAY (not a test):
//   x11_present_cost [frames]      (SKY_NO_SHM=1 for the path without shared memory)
// Each frame changes the pixels of the animation's band (597 x 100), presents
// it, and lets the loop run once as the program's tick does; it reports the
// time spent in Present, in the loop turn that follows (where a present still
// in the server's hands is waited for), and the same for the whole window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "toolkit/widgetset/x11/X11Window.h"
#include "toolkit/widgetset/x11/X11WidgetSet.h"

namespace {

struct TNullSink : TWindowEventSink {
  void WindowEvent(const TWindowEvent&) override {}
};

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

// IdleMs > 0: the loop first sleeps that long, as between two ticks, before
// the measured turn.
void Measure(TWidgetSet& Set, TNativeWindow& W, const TRect& Area, int Frames, const char* Name,
             int IdleMs = 0) {
  std::vector<double> InPresent, InLoop;
  const TPixelSurface& S = W.Framebuffer();
  for (int F = 0; F < Frames; ++F) {
    for (std::int32_t Y = Area.Top; Y < Area.Bottom; ++Y)
      std::fill_n(S.Row(Y) + Area.Left, Area.Width(), TPixel(F * 0x010305u));
    const TMonoTime T0 = Set.Now();
    W.Present(Area);
    if (IdleMs > 0) Set.WaitEvents(Set.Now() + std::chrono::milliseconds(IdleMs));
    const TMonoTime T1 = Set.Now();
    Set.WaitEvents(Set.Now());
    const TMonoTime T2 = Set.Now();
    if (IdleMs == 0) InPresent.push_back(double((T1 - T0).count()) / 1000.0);
    InLoop.push_back(double((T2 - T1).count()) / 1000.0);
  }
  if (IdleMs == 0)
    std::printf("%-26s present %6.1f us, loop turn right after it %6.1f us (medians of %d)\n", Name,
                Median(InPresent), Median(InLoop), Frames);
  else
    std::printf("%-26s loop turn after %d ms idle %6.1f us (median of %d)\n", Name, IdleMs,
                Median(InLoop), Frames);
}

}  // namespace

int main(int argc, char** argv) {
  const int Frames = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::unique_ptr<TWidgetSet> Set = CreateX11WidgetSet("Sky");
  TNullSink Sink;
  TWindowParams P;
  P.Left = 309;
  P.Top = 186;
  P.ClientWidth = 625;
  P.ClientHeight = 458;
  P.Caption = "present cost";
  std::unique_ptr<TNativeWindow> W = Set->NewWindow(P, Sink);
  W->Show();
  for (int I = 0; I < 20; ++I) Set->WaitEvents(Set->Now() + std::chrono::milliseconds(5));
  auto& X = static_cast<TX11Window&>(*W);
  std::printf("shared memory: %s, zero copy: %s\n", X.Image().UsesShm() ? "yes" : "no",
              X.Image().ZeroCopy() ? "yes" : "no");
  Measure(*Set, *W, {15, 49, 612, 149}, Frames, "band 597x100");
  Measure(*Set, *W, {0, 0, 625, 458}, Frames, "window 625x458");
  Measure(*Set, *W, {15, 49, 612, 149}, Frames / 4, "band 597x100, then idle", 2);
  return 0;
}
