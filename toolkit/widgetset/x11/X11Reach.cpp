#include "X11WidgetSet.h"

#include <cstdlib>

TReach X11Reach() {
  const char* Name = std::getenv("DISPLAY");
  if (Name && *Name) return {true, {}};
  return {false, "DISPLAY is not set"};
}
