#pragma once
// The program's widget set, chosen when it starts from the native widget sets
// of its build (the table in NativeWidgetSet.cpp).

#include <memory>
#include <span>
#include <string>

#include "toolkit/widgetset/WidgetSetChoice.h"

// The native widget sets of this build, most wanted first.
std::span<const TWidgetSetRow> NativeWidgetSets();

// Starts the widget set SKY_WIDGET_SET names, or else the first of the table
// whose window system answers. ApplicationClass names the program for it
// (windows of one class are grouped and configured together). An unknown name,
// no window system, or one that cannot be reached ends the process with one
// line on stderr and exit code 1.
std::unique_ptr<TWidgetSet> CreateNativeWidgetSet(const std::string& ApplicationClass);
