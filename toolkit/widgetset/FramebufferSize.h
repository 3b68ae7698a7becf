#pragma once
// The size rule of WidgetSet.h (Sizes) in one place, for every widget set.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "toolkit/graphics/GraphicsTypes.h"
#include "toolkit/widgetset/WidgetSet.h"

// Whether a client area of Width x Height may be asked for: 0 to MaxClientSide a side.
constexpr bool IsClientSizeAllowed(std::int32_t Width, std::int32_t Height) {
  return Width >= 0 && Height >= 0 && Width <= MaxClientSide && Height <= MaxClientSide;
}

// Throws std::invalid_argument, naming WidgetSet, for a size IsClientSizeAllowed refuses.
inline void CheckClientSize(const char* WidgetSet, std::int32_t Width, std::int32_t Height) {
  if (!IsClientSizeAllowed(Width, Height))
    throw std::invalid_argument(std::string(WidgetSet) + " window: bad client size " + std::to_string(Width) +
                                " x " + std::to_string(Height));
}

// The framebuffer of a client area of Client (as asked, or as the platform
// reports it, whatever its words say): each side cut to 0..MaxClientSide and to
// Screen, then grown to Smallest.
constexpr TSize FramebufferSize(TSize Client, TSize Screen, TSize Smallest) {
  auto Side = [](std::int32_t Asked, std::int32_t Shown, std::int32_t Least) {
    return std::max(std::min({std::max(Asked, 0), Shown, MaxClientSide}), Least);
  };
  return {Side(Client.Width, Screen.Width, Smallest.Width), Side(Client.Height, Screen.Height, Smallest.Height)};
}
