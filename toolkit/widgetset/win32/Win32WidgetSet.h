#pragma once
// The widget set that shows windows on Windows. This header is free of the
// Windows headers so that the program's entry can include it.

#include <memory>
#include <string>

#include "toolkit/widgetset/WidgetSet.h"

struct HWND__;

// Registers the window class ApplicationClass, whose windows carry the
// executable's MAINICON resource as their big and small icon. A class that
// cannot be registered ends the process with one line on stderr and exit code 1.
std::unique_ptr<TWidgetSet> CreateWin32WidgetSet(const std::string& ApplicationClass);

// The platform's handle of a window this widget set made, for a test that acts
// on it as the user or another program would.
HWND__* Win32WindowHandle(TNativeWindow& Window);
