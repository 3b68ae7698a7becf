#include "X11PresentFence.h"

#include <X11/extensions/XShm.h>

#include <cstdint>

#include "X11Errors.h"

std::unique_ptr<TX11PresentFence> TX11PresentFence::Create(TX11Context& C) {
  int Major = 0, Minor = 0;
  Bool Pixmaps = False;
  if (!C.ShmAvailable || !XShmQueryVersion(C.Dpy, &Major, &Minor, &Pixmaps) || !Pixmaps ||
      XShmPixmapFormat(C.Dpy) != ZPixmap)
    return nullptr;
  std::unique_ptr<TX11PresentFence> F(new TX11PresentFence(C));
  // One pixel of the windows' depth (at most 4 bytes, the row padded to 4) in a page.
  if (!AttachSharedMemory(C, 4096, F->Memory, true)) return nullptr;
  BeginErrorTrap(C.Dpy);
  F->Pixel = XShmCreatePixmap(C.Dpy, C.Root, F->Memory.Info.shmaddr, &F->Memory.Info, 1, 1, unsigned(C.Depth));
  for (int K = 0; K < Count; ++K) {
    XGCValues V{};
    V.foreground = 0x01010101ul * unsigned(K);
    V.graphics_exposures = False;
    F->Values[K] = XCreateGC(C.Dpy, F->Pixel, GCForeground | GCGraphicsExposures, &V);
  }
  XDrawPoint(C.Dpy, F->Pixel, F->Values[0], 0, 0);
  const bool Refused = EndErrorTrap(C.Dpy) != 0;  // synced: the pixel shows 0 if all went well
  if (Refused || F->Shown() != 0) {
    BeginErrorTrap(C.Dpy);
    F.reset();
    EndErrorTrap(C.Dpy);
  }
  return F;
}

TX11PresentFence::~TX11PresentFence() {
  for (GC G : Values)
    if (G) XFreeGC(C.Dpy, G);
  if (Pixel) XFreePixmap(C.Dpy, Pixel);
  DetachSharedMemory(C, Memory);
}

// Every byte of the pixel holds the value or 0, whatever the depth and byte order.
int TX11PresentFence::Shown() const {
  const std::uint32_t Word = __atomic_load_n(reinterpret_cast<const std::uint32_t*>(Memory.Info.shmaddr),
                                             __ATOMIC_ACQUIRE);
  return int((Word | Word >> 8 | Word >> 16 | Word >> 24) & 0xFF);
}

void TX11PresentFence::Mark() {
  // A value comes round again only after the pixel has shown every other, so
  // the one it shows is never an old Mark's taken for the latest.
  if (Unconfirmed == Count - 1) {
    C.RoundTrip();
    Unconfirmed = 0;
  }
  Last = (Last + 1) % Count;
  XDrawPoint(C.Dpy, Pixel, Values[Last], 0, 0);
  ++Unconfirmed;
}

bool TX11PresentFence::Passed() {
  if (Unconfirmed > 0 && Shown() == Last) Unconfirmed = 0;
  return Unconfirmed == 0;
}
