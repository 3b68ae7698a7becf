#pragma once
// The keys the controls tell apart, from X key symbols.

#include <X11/Xlib.h>

#include "toolkit/widgetset/WidgetSet.h"

// Space; Return and keypad Enter as Return; Escape; Tab (also with Shift);
// the Left and Right arrows of the main block and of the keypad; Other for the rest.
TKey KeyFromKeySym(KeySym Sym);
