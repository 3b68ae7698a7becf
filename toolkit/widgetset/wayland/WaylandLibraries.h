#pragma once
// The Wayland client libraries, loaded when the Wayland widget set starts and
// never by a program that runs on another: libwayland-client, libxkbcommon.
// The program calls their functions by their usual names, defined here to
// call into the loaded libraries (WaylandClientCalls.cpp, XkbCalls.cpp); the
// protocols' interface data is the program's own, generated at build time.

#include <string>

// Loads them once; false with Error naming what is missing.
bool LoadWaylandLibraries(std::string& Error);
