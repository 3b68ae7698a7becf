#pragma once
// The program's widget set: the one of the platform it is built for, the native
// widget set named in SKY_WIDGET_SETS (toolkit/widgetset/CMakeLists.txt).

#include <memory>
#include <string>

#include "toolkit/widgetset/WidgetSet.h"

// Connects to the platform's window system. ApplicationClass names the program
// for it (windows of one class are grouped and configured together); a
// platform that cannot be reached ends the process with one line on stderr and
// exit code 1.
std::unique_ptr<TWidgetSet> CreateNativeWidgetSet(const std::string& ApplicationClass);
