#pragma once
// The fixed numbers of the sky scene, in paint-box pixels.

#include <cstdint>

#include "toolkit/graphics/GraphicsTypes.h"

inline constexpr std::int32_t CloudStartY = 50;
inline constexpr std::int32_t CloudRestartX = -100;  // the figure's right 50 columns show at once
inline constexpr std::int32_t TickInterval = 30;     // milliseconds
inline constexpr std::int32_t BandAbove = 10;        // band rows above the cloud's reference row
inline constexpr std::int32_t BandBelow = 90;        // band rows from the reference row down
inline constexpr std::int32_t StoreHeight = 100;

// The strip through which the moving cloud travels, as wide as the paint box.
constexpr TRect CloudBand(std::int32_t CloudY, std::int32_t PaintBoxWidth) {
  return {0, CloudY - BandAbove, PaintBoxWidth, CloudY + BandBelow};
}
