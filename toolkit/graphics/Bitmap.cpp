// The off-screen image: owned pixel memory, resizing, and its drawing context.
#include "Bitmap.h"

#include <new>
#include <string>

#include "GraphicsPlatform.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/base/Messages.h"

static std::string SizeText(std::int32_t Width, std::int32_t Height) {
  return std::to_string(Width) + " x " + std::to_string(Height);
}

TBitmap::TBitmap() : CanvasPtr(std::make_unique<TCanvas>(static_cast<TCanvasTarget&>(*this))) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(std::int32_t NewWidth, std::int32_t NewHeight) {
  if (NewWidth < 0 || NewHeight < 0)
    throw EInvalidOperation("Invalid bitmap size " + SizeText(NewWidth, NewHeight));
  const std::int64_t Count = std::int64_t(NewWidth) * NewHeight;
  if (Count > MaxPixels)
    throw EInvalidOperation("Bitmap size " + SizeText(NewWidth, NewHeight) + " is too large");
  if (NewWidth == Pixels.Width && NewHeight == Pixels.Height) return;

  std::unique_ptr<TPixel[]> NewMemory;
  if (Count > 0) {
    try {
      NewMemory = std::make_unique_for_overwrite<TPixel[]>(std::size_t(Count));
    } catch (const std::bad_alloc&) {
      throw EOutOfResources("Out of system resources: no memory for a bitmap of " +
                            SizeText(NewWidth, NewHeight));
    }
  }
  const TPixelSurface NewPixels{NewMemory.get(), NewWidth, NewHeight, NewWidth};
  CopyKeptPixels(Pixels, NewPixels, ColorToPixel(clBlack));

  Memory = std::move(NewMemory);
  Pixels = NewPixels;
  PixelWrites.Replaced();
}

// The context is asked for at the first drawing, not at creation, and kept for
// the image's life once granted; a refusal is retried at the next drawing.
const TPixelSurface& TBitmap::RequireSurface() {
  if (!HasContext) {
    if (!GraphicsPlatform().GrantImageContext()) throw EInvalidOperation(SCannotDraw);
    HasContext = true;
  }
  PixelWrites.Touched();
  return Pixels;
}
