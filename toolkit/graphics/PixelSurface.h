#pragma once
// A view of 32-bit pixels in memory, the target of every raster routine.

#include <cstddef>
#include <cstdint>

#include "GraphicsTypes.h"

// Pixels are stored as 0x00RRGGBB words (blue in the low byte of memory), the
// layout of a 32-bit device-independent bitmap and of most 24-bit screens.
using TPixel = std::uint32_t;

constexpr TPixel ColorToPixel(TColor C) {
  return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}
constexpr TColor PixelToColor(TPixel P) {
  return ((P & 0xFF) << 16) | (P & 0xFF00) | ((P >> 16) & 0xFF);
}

// Does not own its memory. Stride is in pixels; a view into part of a larger
// buffer has Stride greater than Width. A surface of zero size has no pixels.
struct TPixelSurface {
  TPixel* Bits = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::ptrdiff_t Stride = 0;

  TRect Bounds() const { return {0, 0, Width, Height}; }
  TPixel* Row(std::int32_t Y) const { return Bits + Y * Stride; }
  // The part of this surface covered by R (surface coordinates), clipped.
  TPixelSurface Sub(const TRect& R) const {
    TRect C = IntersectRect(R, Bounds());
    if (C.IsEmpty()) return {};
    return {Row(C.Top) + C.Left, std::int32_t(C.Width()), std::int32_t(C.Height()), Stride};
  }
};
