/*
 * Keeps a window's pixels in client memory and sends rectangles of them to the X server. Each
 * buffer pairs an XImage, in shared memory where that can be had, with a surface for drawing; the
 * two share memory when the visual stores the program's own pixel words, otherwise Present
 * converts the changed part first. Resize swaps in a new buffer carrying over the old pixels.
 * PendingSerial tells whether the server may still be reading a shared image, and Completed clears
 * it.
 */
#include "X11WindowImage.h"

#include <X11/extensions/XShm.h>

#include <algorithm>
#include <bit>
#include <new>

#include "X11PresentFence.h"

namespace {

constexpr int HostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// True when the image stores exactly our 0x00RRGGBB words (24 deep: no alpha in the top byte).
bool HoldsNativePixels(const XImage* I) {
  // The row length must divide by 4 because the surface counts its stride in pixels, not bytes.
  return I->bits_per_pixel == 32 && I->depth == 24 && I->byte_order == HostByteOrder && I->red_mask == 0xFF0000 &&
         I->green_mask == 0xFF00 && I->blue_mask == 0xFF && I->bytes_per_line % 4 == 0;
}

}  // namespace

TX11WindowImage::TX11WindowImage(TX11Context& C, TX11Presenter& Presents, std::int32_t Width,
                                 std::int32_t Height, TPixel Fill)
    : C(C), Presents(Presents) {
  // Looked up once here, so that Convert needs only three table reads per pixel: 0x00FF8040
  // becomes ChannelBits[0][0xFF] | ChannelBits[1][0x80] | ChannelBits[2][0x40].
  for (unsigned V = 0; V < 256; ++V) {
    ChannelBits[0][V] = C.VisualPixel(TPixel(V) << 16);
    ChannelBits[1][V] = C.VisualPixel(TPixel(V) << 8);
    ChannelBits[2][V] = C.VisualPixel(TPixel(V));
  }
  C.FitToScreen(Width, Height);
  Cur = Allocate(Width, Height);
  CopyKeptPixels({}, Cur.Pixels, Fill);
  Presents.Add(*this);
}

TX11WindowImage::~TX11WindowImage() {
  Presents.Remove(*this);
  Release(Cur);
}

TX11WindowImage::TBuffer TX11WindowImage::Allocate(std::int32_t Width, std::int32_t Height) {
  TBuffer B;
  if (!AllocateShm(B, Width, Height)) AllocatePlain(B, Width, Height);
  if (HoldsNativePixels(B.Image)) {
    B.Pixels = {reinterpret_cast<TPixel*>(B.Image->data), Width, Height,
                B.Image->bytes_per_line / 4};
  } else {
    B.Separate.reset(new (std::nothrow) TPixel[std::size_t(Width) * std::size_t(Height)]);
    if (!B.Separate) {
      // The caller never receives B when this throws, so its image and memory are given back
      // first.
      Release(B);
      throw std::bad_alloc();
    }
    B.Pixels = {B.Separate.get(), Width, Height, Width};
  }
  return B;
}

// On false B has neither an image nor the Shm mark, so AllocatePlain can fill the same B.
bool TX11WindowImage::AllocateShm(TBuffer& B, std::int32_t Width, std::int32_t Height) {
  if (!C.ShmAvailable) return false;
  // The image keeps the address of Info for later puts, so Info must stay in place as long as the
  // image lives.
  XImage* I = XShmCreateImage(C.Dpy, C.Vis, unsigned(C.Depth), ZPixmap, nullptr, &B.Shared->Info,
                              unsigned(Width), unsigned(Height));
  if (!I) return false;
  const std::size_t Bytes = std::size_t(I->bytes_per_line) * std::size_t(I->height);
  if (!AttachSharedMemory(C, Bytes, *B.Shared)) {
    XDestroyImage(I);
    return false;
  }
  I->data = B.Shared->Info.shmaddr;
  B.Image = I;
  B.Shm = true;
  return true;
}

void TX11WindowImage::AllocatePlain(TBuffer& B, std::int32_t Width, std::int32_t Height) {
  XImage* I = XCreateImage(C.Dpy, C.Vis, unsigned(C.Depth), ZPixmap, 0, nullptr, unsigned(Width),
                           unsigned(Height), 32, 0);
  if (!I) throw std::bad_alloc();
  const std::size_t Bytes = std::size_t(I->bytes_per_line) * std::size_t(I->height);
  // Whole 32-bit words keep rows aligned for Convert's direct stores. At 16 bits a pixel, a 3x2
  // image has rows of 6 bytes padded to 8, so 16 bytes or 4 words.
  B.PlainData.reset(new (std::nothrow) std::uint32_t[(Bytes + 3) / 4]);
  if (!B.PlainData) {
    XDestroyImage(I);
    throw std::bad_alloc();
  }
  I->data = reinterpret_cast<char*>(B.PlainData.get());
  B.Image = I;
}

void TX11WindowImage::Release(TBuffer& B) {
  // Makes a second call, or one on a buffer never filled, do nothing.
  if (!B.Image) return;
  if (B.Shm) DetachSharedMemory(C, *B.Shared);
  B.Image->data = nullptr;  // the memory is ours, not Xlib's
  XDestroyImage(B.Image);
  B.Image = nullptr;
  B.PlainData.reset();
  B.Separate.reset();
}

void TX11WindowImage::Resize(std::int32_t Width, std::int32_t Height, TPixel Fill) {
  if (Width == Cur.Pixels.Width && Height == Cur.Pixels.Height) return;
  // Allocated before the old buffer is released: its pixels are still needed for the copy, and a
  // bad_alloc leaves Cur as it was.
  TBuffer New = Allocate(Width, Height);
  CopyKeptPixels(Cur.Pixels, New.Pixels, Fill);
  Release(Cur);
  Cur = std::move(New);
}

// Writes 16- and 32-bit pixels of the host's byte order directly; any other
// layout goes through Xlib's XPutPixel.
void TX11WindowImage::Convert(const TRect& R) {
  XImage* I = Cur.Image;
  auto Value = [this](TPixel P) {
    return ChannelBits[0][(P >> 16) & 0xFF] | ChannelBits[1][(P >> 8) & 0xFF] | ChannelBits[2][P & 0xFF];
  };
  // Direct stores write the host's byte order; for an image of the other order XPutPixel does the
  // swapping.
  const bool Native = I->byte_order == HostByteOrder;
  for (std::int32_t Y = R.Top; Y < R.Bottom; ++Y) {
    const TPixel* Src = Cur.Pixels.Row(Y);
    char* Line = I->data + std::ptrdiff_t(Y) * I->bytes_per_line;
    if (Native && I->bits_per_pixel == 16) {
      auto* Dst = reinterpret_cast<std::uint16_t*>(Line);
      for (std::int32_t X = R.Left; X < R.Right; ++X) Dst[X] = std::uint16_t(Value(Src[X]));
    } else if (Native && I->bits_per_pixel == 32) {
      auto* Dst = reinterpret_cast<std::uint32_t*>(Line);
      for (std::int32_t X = R.Left; X < R.Right; ++X) Dst[X] = std::uint32_t(Value(Src[X]));
    } else {
      for (std::int32_t X = R.Left; X < R.Right; ++X) XPutPixel(I, X, Y, Value(Src[X]));
    }
  }
}

void TX11WindowImage::Present(Drawable Target, GC Gc, const TRect& Area) {
  const TRect R = IntersectRect(Area, Cur.Pixels.Bounds());
  if (R.IsEmpty()) return;
  if (Cur.Separate) {
    // Convert overwrites the image the server may still be reading from an earlier put, so that
    // put must finish first.
    if (InFlight()) Presents.Settle();
    Convert(R);
  }
  const unsigned W = unsigned(R.Width()), H = unsigned(R.Height());
  if (Cur.Shm) {
    // With a fence the server is asked for nothing it must answer; without one
    // it reports each image read with a completion event.
    TX11PresentFence* Fence = Presents.Fence();
    XShmPutImage(C.Dpy, Target, Gc, Cur.Image, R.Left, R.Top, R.Left, R.Top, W, H, Fence ? False : True);
    const unsigned long Serial = NextRequest(C.Dpy) - 1;  // the request just made
    // Zero means nothing is in flight, so a serial of 0 is stored as 1.
    PendingSerial = Serial ? Serial : 1;
    if (Fence) Fence->Mark();
  } else {
    XPutImage(C.Dpy, Target, Gc, Cur.Image, R.Left, R.Top, R.Left, R.Top, W, H);
  }
  C.Flush();
}

void TX11WindowImage::Completed(unsigned long Serial) {
  // Only the latest put counts: after puts 40 and 45, completion of 40 changes nothing and
  // completion of 45 clears the mark.
  if (PendingSerial != 0 && Serial >= PendingSerial) PendingSerial = 0;
}
