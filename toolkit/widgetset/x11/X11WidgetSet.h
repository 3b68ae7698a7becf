#pragma once
// The widget set that shows windows on an X server. This header is free of
// Xlib so that the program's entry can include it.

#include <memory>
#include <string>

#include "toolkit/widgetset/WidgetSetChoice.h"

// Connects to the display named by $DISPLAY; its windows carry ApplicationClass
// as their WM_CLASS class name and the program's name as the instance name.
// With no display or one that cannot be reached it writes one line ("cannot
// open display ...", with a refusing server's reason, control characters
// escaped) on stderr and ends the process with exit code 1; so does a connection lost later on, a screen without a
// TrueColor visual, and a server that leaves a step of the start-up unanswered
// for 10 seconds (until the first window's map request has been taken).
// The X client libraries are loaded first: without them (or one of their
// functions) the line is "cannot load the X11 client libraries (...)" naming
// what is missing.
// Set SKY_NO_SHM=1 to present with plain XPutImage instead of shared memory.
// Its windows keep the connection open until the last of them is destroyed.
std::unique_ptr<TWidgetSet> CreateX11WidgetSet(const std::string& ApplicationClass);

// Whether $DISPLAY names a server and the X client libraries load; whether the
// server answers is known only by connecting.
TReach X11Reach();
