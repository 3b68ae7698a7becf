#pragma once
// The widget set that shows windows on Windows. This header is free of the
// Windows headers so that the program's entry can include it.

#include <memory>
#include <string>

#include "toolkit/widgetset/WidgetSet.h"

// Registers the window class ApplicationClass, whose windows carry the
// executable's MAINICON resource as their big and small icon. A class that
// cannot be registered ends the process with one line on stderr and exit code 1.
std::unique_ptr<TWidgetSet> CreateWin32WidgetSet(const std::string& ApplicationClass);
