#include "X11Context.h"

#include "toolkit/widgetset/atspi/AtspiBridge.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include <X11/Xlib-xcb.h>

#include "X11StartupWatch.h"
#include "X11Window.h"
#include "toolkit/widgetset/FramebufferSize.h"

namespace {

// V (0..255) scaled to the bits of Mask, rounded.
unsigned long ScaleToMask(unsigned V, unsigned long Mask) {
  if (Mask == 0) return 0;
  const int Shift = std::countr_zero(Mask);
  const unsigned long Max = Mask >> Shift;
  return ((V * Max + 127) / 255) << Shift;
}

}  // namespace

TX11Context::TX11Context() = default;

TX11Context::~TX11Context() {
  if (!Dpy) return;
  if (OwnColormap) XFreeColormap(Dpy, Cmap);
  XCloseDisplay(Dpy);
}

unsigned long TX11Context::VisualPixel(TPixel P) const {
  const unsigned long Colours = Vis->red_mask | Vis->green_mask | Vis->blue_mask;
  const unsigned long Planes = Depth >= 32 ? 0xFFFFFFFFul : (1ul << Depth) - 1;
  return ScaleToMask((P >> 16) & 0xFF, Vis->red_mask) | ScaleToMask((P >> 8) & 0xFF, Vis->green_mask) |
         ScaleToMask(P & 0xFF, Vis->blue_mask) | (Planes & ~Colours);  // an alpha channel says opaque
}

TX11Window* TX11Context::FindWindow(Window W) const {
  auto It = std::find_if(Windows.begin(), Windows.end(),
                         [W](const TX11Window* X) { return X->Handle() == W; });
  return It == Windows.end() ? nullptr : *It;
}

void TX11Context::FitToScreen(std::int32_t& Width, std::int32_t& Height) {
  if (ScreenWidth == 0) {  // the size the connection began with
    ScreenWidth = std::clamp(DisplayWidth(Dpy, Screen), 1, MaxClientSide);
    ScreenHeight = std::clamp(DisplayHeight(Dpy, Screen), 1, MaxClientSide);
  }
  if (Width > ScreenWidth || Height > ScreenHeight) {
    Window R = 0;
    int X = 0, Y = 0;
    unsigned W = 0, H = 0, Border = 0, Bits = 0;
    if (XGetGeometry(Dpy, Root, &R, &X, &Y, &W, &H, &Border, &Bits)) {
      ScreenWidth = std::int32_t(std::clamp(W, 1u, unsigned(MaxClientSide)));
      ScreenHeight = std::int32_t(std::clamp(H, 1u, unsigned(MaxClientSide)));
    }
  }
  const TSize Fit = FramebufferSize({Width, Height}, {ScreenWidth, ScreenHeight}, {1, 1});
  Width = Fit.Width;
  Height = Fit.Height;
}

void TX11Context::Flush() {
  XFlush(Dpy);
  FlushedBefore = NextRequest(Dpy);
}

void TX11Context::RoundTrip() {
  XFlush(Dpy);
  xcb_connection_t* X = XGetXCBConnection(Dpy);
  std::free(xcb_get_input_focus_reply(X, xcb_get_input_focus(X), nullptr));  // none once the connection is lost
  // What came before the reply, xcb holds: the flush's read takes it into
  // Xlib's queue and the errors to their handler.
  Flush();
}
