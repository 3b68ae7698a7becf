#pragma once
// Where the compositor that WAYLAND_DISPLAY names listens.

#include <string>

// Name as is when it is a path, else in $XDG_RUNTIME_DIR; false with Why
// (one printable line) when there is no such place or the path is too long
// for a socket address.
bool WaylandSocketPath(const char* Name, std::string& Path, std::string& Why);

// A name or path from the environment as one printable line: control characters become '?'.
std::string PrintableWaylandName(std::string Name);
