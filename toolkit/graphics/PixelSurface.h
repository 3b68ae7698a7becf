#pragma once
// A view of 32-bit pixels in memory, the target of every raster routine.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "GraphicsPlatform.h"
#include "GraphicsTypes.h"

// Pixels are stored as 0x00RRGGBB words (blue in the low byte of memory), the
// layout of a 32-bit device-independent bitmap and of most 24-bit screens.
using TPixel = std::uint32_t;

// A system colour becomes the installed platform's (so it is no constant).
constexpr TPixel ColorToPixel(TColor C) {
  if (C & SystemColorBit) C = ColorToRGB(C);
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
  // The part of the box of columns L..R-1 and rows T..B-1 that lies on this
  // surface; empty (all zero) when they do not meet. The edges are 64-bit, so
  // a box computed from any int32 coordinates clips without overflow.
  TRect Clip(std::int64_t L, std::int64_t T, std::int64_t R, std::int64_t B) const {
    L = std::max<std::int64_t>(L, 0);
    T = std::max<std::int64_t>(T, 0);
    R = std::min<std::int64_t>(R, Width);
    B = std::min<std::int64_t>(B, Height);
    if (L >= R || T >= B) return {};
    return {std::int32_t(L), std::int32_t(T), std::int32_t(R), std::int32_t(B)};
  }
  TRect Clip(const TRect& R) const { return Clip(R.Left, R.Top, R.Right, R.Bottom); }
  // The part of this surface covered by R (surface coordinates), clipped.
  TPixelSurface Sub(const TRect& R) const {
    const TRect C = Clip(R);
    if (C.IsEmpty()) return {};
    return {Row(C.Top) + C.Left, std::int32_t(C.Width()), std::int32_t(C.Height()), Stride};
  }
};

// Fills To as a resized copy of From: the pixels both surfaces have (the same
// coordinates on each) keep From's values, the rest of To becomes Fill.
inline void CopyKeptPixels(const TPixelSurface& From, const TPixelSurface& To, TPixel Fill) {
  if (To.Width == 0) return;  // no pixels, however many rows
  const std::int32_t KeptWidth = std::min(From.Width, To.Width);
  const std::int32_t KeptHeight = std::min(From.Height, To.Height);
  for (std::int32_t Y = 0; Y < To.Height; ++Y) {
    TPixel* Row = To.Row(Y);
    const std::int32_t Kept = Y < KeptHeight ? KeptWidth : 0;
    std::copy_n(From.Row(Y < KeptHeight ? Y : 0), Kept, Row);
    std::fill(Row + Kept, Row + To.Width, Fill);
  }
}
