#pragma once
// The X client libraries, loaded when the X11 widget set starts (or when the
// choice of widget set asks whether it can) and never by a program that runs
// on another: libX11, libXext (MIT-SHM), libX11-xcb, libxcb and libxcb-shm.
// The widget set calls their functions by their usual names; a program that
// links none of them gets those names from X11LibraryCalls (XlibCalls.cpp,
// XcbCalls.cpp), which call into the libraries loaded here. A program that
// links them itself (the tests) calls them directly.

#include <string>

// Loads them once; false with Error naming what is missing.
bool LoadX11Libraries(std::string& Error);
