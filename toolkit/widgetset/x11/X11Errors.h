#pragma once
// How the widget set meets X errors: protocol errors are reported on stderr
// and survived, a broken connection ends the process with exit code 1.
// Another client can make every request fail (by freeing our resources):
// each kind of error (code and request) is reported once, then with its count
// at 10, 100, 1000 ... repeats, and a report that stderr cannot take at once
// (a pipe nobody reads) is dropped rather than waited for.

#include <X11/Xlib.h>

#include <string>

#include "toolkit/base/ProgramName.h"

// Installs the process-wide Xlib error handlers for a connection to DisplayName.
void InstallX11ErrorHandlers(const std::string& DisplayName);
// From BeginConnecting (before XOpenDisplay) to EndConnecting, a connection
// that breaks is a display that cannot be opened: the process writes that
// line on Fd (stderr as it was, while the caller catches Xlib's own text) and
// ends with exit code 1.
void BeginConnecting(const std::string& DisplayName, int Fd);
void EndConnecting();

// Brackets requests whose errors the caller handles itself: EndErrorTrap waits
// for the server's answer and returns the first error code (0 for none).
void BeginErrorTrap(Display* D);
int EndErrorTrap(Display* D);
