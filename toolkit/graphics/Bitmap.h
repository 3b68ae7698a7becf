#pragma once
// An off-screen image with its own canvas. New pixels are black.

#include <cstdint>
#include <memory>

#include "Canvas.h"

class TBitmap final : private TCanvasTarget {
 public:
  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::int32_t Width() const { return Pixels.Width; }
  std::int32_t Height() const { return Pixels.Height; }
  // Resizing keeps the pixels that still fit and makes new ones black. Throws
  // EInvalidOperation for a negative or too large size and leaves the image as it was.
  void SetWidth(std::int32_t Value) { SetSize(Value, Pixels.Height); }
  void SetHeight(std::int32_t Value) { SetSize(Pixels.Width, Value); }
  void SetSize(std::int32_t NewWidth, std::int32_t NewHeight);

  TCanvas& Canvas() { return *CanvasPtr; }

  // Largest pixel count an image may have (width times height).
  static constexpr std::int64_t MaxPixels = std::int64_t(1) << 26;

 private:
  const TPixelSurface& RequireSurface() override;
  void Damaged(const TRect& Area) override { PixelWrites.Written(Area); }
  TPixelWrites* Writes() override { return &PixelWrites; }

  std::unique_ptr<TPixel[]> Memory;
  TPixelSurface Pixels;
  bool HasContext = false;
  std::unique_ptr<TCanvas> CanvasPtr;
  TPixelWrites PixelWrites;
};
