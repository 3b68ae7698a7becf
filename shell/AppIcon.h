#pragma once
// The application icon, carried inside the executable in every size it has.

#include <vector>

#include "toolkit/widgetset/WidgetSet.h"

// Largest first: 256, 128, 64, 48, 32 and 16 pixels.
std::vector<TIconImage> AppIconImages();
