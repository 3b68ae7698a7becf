#pragma once
// A window's image: its framebuffer's pixels and the way they reach the
// server. Where the visual stores 0x00RRGGBB words the framebuffer is the
// image itself (in memory shared with
// the server when it is local), so presenting copies nothing on our side;
// otherwise the pixels are converted into the server's format as they are
// presented.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>

#include "X11Context.h"
#include "X11Presenter.h"
#include "X11SharedMemory.h"
#include "toolkit/graphics/PixelSurface.h"

class TX11WindowImage {
 public:
  // A framebuffer for a Width x Height client area, cut to the screen and at
  // least 1 x 1 (the sizes rule of WidgetSet.h), filled with Fill; its
  // presents are Presents'.
  TX11WindowImage(TX11Context& C, TX11Presenter& Presents, std::int32_t Width, std::int32_t Height, TPixel Fill);
  ~TX11WindowImage();
  TX11WindowImage(const TX11WindowImage&) = delete;
  TX11WindowImage& operator=(const TX11WindowImage&) = delete;

  const TPixelSurface& Surface() const { return Cur.Pixels; }
  // To Width x Height, a size FitToScreen gave: keeps the pixels that still fit
  // and fills the new ones with Fill.
  void Resize(std::int32_t Width, std::int32_t Height, TPixel Fill);
  // Sends the pixels of Area (clipped to the framebuffer) to the same place in
  // Target, as one request.
  void Present(Drawable Target, GC Gc, const TRect& Area);

  // A shared-memory image is in flight from Present until the server has read it.
  bool InFlight() const { return PendingSerial != 0; }
  // The server reports it has read the image sent with request Serial.
  void Completed(unsigned long Serial);
  // Every request sent so far has been processed.
  void Settled() { PendingSerial = 0; }

  bool UsesShm() const { return Cur.Shm; }
  // Presents are followed by the fence rather than completion events.
  bool Fenced() const { return Cur.Shm && Presents.HasFence(); }
  bool ZeroCopy() const { return !Cur.Separate; }

 private:
  struct TBuffer {
    XImage* Image = nullptr;  // in the server's format
    // Xlib keeps a pointer to its Info in the image, so it must not move.
    std::unique_ptr<TX11SharedMemory> Shared = std::make_unique<TX11SharedMemory>();
    bool Shm = false;
    std::unique_ptr<std::uint32_t[]> PlainData;  // the image's data when not shared
    std::unique_ptr<TPixel[]> Separate;          // our pixels when they need converting
    TPixelSurface Pixels;
  };
  TBuffer Allocate(std::int32_t Width, std::int32_t Height);
  bool AllocateShm(TBuffer& B, std::int32_t Width, std::int32_t Height);
  void AllocatePlain(TBuffer& B, std::int32_t Width, std::int32_t Height);
  void Release(TBuffer& B);
  void Convert(const TRect& R);

  TX11Context& C;
  TX11Presenter& Presents;
  TBuffer Cur;
  unsigned long PendingSerial = 0;
  unsigned long ChannelBits[3][256] = {};  // channel value -> its bits in a visual pixel
};
