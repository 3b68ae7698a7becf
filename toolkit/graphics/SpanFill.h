#pragma once
// The innermost raster step shared by the filled primitives.

#include <algorithm>
#include <cstdint>

#include "PixelSurface.h"

// Fills columns X1..X2-1 of row Y with P, clipped to the surface; rows outside
// the surface and empty spans paint nothing.
inline void FillSpan(const TPixelSurface& S, std::int64_t Y, std::int64_t X1, std::int64_t X2,
                     TPixel P) {
  const TRect C = S.Clip(X1, Y, X2, Y + 1);
  if (!C.IsEmpty()) std::fill_n(S.Row(C.Top) + C.Left, C.Width(), P);
}
