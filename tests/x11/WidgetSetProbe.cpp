// A small program on the X11 widget set for tests that need a process of
// their own: it opens one window, reports its id and the events it gets on
// stdout, and ends on a close request. "animate" also presents every 5 ms.
#include <cstdio>
#include <cstring>

#include "toolkit/widgetset/x11/X11Window.h"
#include "toolkit/widgetset/x11/X11WidgetSet.h"

namespace {

struct TProbeSink : TWindowEventSink {
  bool Closed = false;
  void WindowEvent(const TWindowEvent& E) override {
    if (E.Kind == TWindowEvent::TKind::CloseRequest) Closed = true;
    std::printf("event %d\n", int(E.Kind));
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool Animate = argc > 1 && std::strcmp(argv[1], "animate") == 0;
  std::unique_ptr<TWidgetSet> Set = CreateX11WidgetSet("Sky");
  TProbeSink Sink;
  TWindowParams P;
  P.Left = 40;
  P.Top = 30;
  P.ClientWidth = 160;
  P.ClientHeight = 120;
  P.Caption = "Probe";
  {
    std::unique_ptr<TNativeWindow> W = Set->NewWindow(P, Sink);
    W->Show();
    std::printf("window %lu\n", static_cast<unsigned long>(static_cast<TX11Window&>(*W).Handle()));
    std::fflush(stdout);
    for (std::uint32_t Frame = 0; !Sink.Closed; ++Frame) {
      Set->WaitEvents(Animate ? std::optional(Set->Now() + std::chrono::milliseconds(5)) : std::nullopt);
      if (!Animate) continue;
      const TPixelSurface& S = W->Framebuffer();
      for (std::int32_t Y = 0; Y < S.Height; ++Y)
        for (std::int32_t X = 0; X < S.Width; ++X) S.Row(Y)[X] = (Frame * 0x010203u) ^ TPixel(X);
      W->Present(S.Bounds());
    }
  }
  std::printf("closed\n");
  return 0;
}
