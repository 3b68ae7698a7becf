/*
 * Checks that X11 could start, without connecting: an unset or empty DISPLAY fails before loading
 * libraries.
 */
#include "X11WidgetSet.h"

#include <cstdlib>

#include "X11Libraries.h"

TReach X11Reach() {
  const char* Name = std::getenv("DISPLAY");
  if (!Name || !*Name) return {false, "DISPLAY is not set"};
  std::string Error;
  if (!LoadX11Libraries(Error)) return {false, Error};
  return {true, {}};
}
