#pragma once
// The widget set that shows windows on a Wayland compositor. This header is
// free of the Wayland headers so that the widget-set table can include it.

#include <memory>
#include <string>

#include "toolkit/widgetset/WidgetSetChoice.h"

// Whether WAYLAND_SOCKET or WAYLAND_DISPLAY names a compositor that takes a
// connection (asked with a bare connect to its socket, without loading the
// client libraries).
TReach WaylandReach();

// Loads the client libraries, connects to the compositor the environment names
// and binds what it offers; its windows carry ApplicationClass in lower case
// as their app_id (the name of the program's desktop entry). Anything missing,
// refused, a compositor that leaves a step of the start-up unanswered for 10
// seconds, and later a lost connection or a protocol error write one line on
// stderr and end the process with exit code 1.
std::unique_ptr<TWidgetSet> CreateWaylandWidgetSet(const std::string& ApplicationClass);
