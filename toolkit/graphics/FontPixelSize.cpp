// Font sizes, the same whichever rasteriser renders the glyphs.
#include <algorithm>

#include "FontEngine.h"

std::int32_t FontPixelSize(std::int32_t Points) {
  Points = std::clamp<std::int32_t>(Points, 1, 1000);
  return (Points * FontScreenDpi + 36) / 72;
}
