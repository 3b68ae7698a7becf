#pragma once
// The innermost raster step shared by the filled primitives.

#include <algorithm>
#include <cstdint>

#include "PixelSurface.h"

// Fills columns X1..X2-1 of row Y with P, clipped to the surface; rows outside
// the surface and empty spans paint nothing.
inline void FillSpan(const TPixelSurface& S, std::int64_t Y, std::int64_t X1, std::int64_t X2,
                     TPixel P) {
  if (Y < 0 || Y >= S.Height) return;
  X1 = std::max<std::int64_t>(X1, 0);
  X2 = std::min<std::int64_t>(X2, S.Width);
  if (X1 >= X2) return;
  std::fill_n(S.Row(std::int32_t(Y)) + X1, X2 - X1, P);
}
