/*
 * Builds the socket's path from a display name and makes names fit for one-line messages.
 */
#include "WaylandSocketPath.h"

#include <sys/un.h>

#include <cstdlib>

bool WaylandSocketPath(const char* Name, std::string& Path, std::string& Why) {
  if (Name[0] == '/') {
    Path = Name;
  } else {
    const char* Dir = std::getenv("XDG_RUNTIME_DIR");
    if (!Dir || !*Dir) {
      Why = "WAYLAND_DISPLAY names a socket in XDG_RUNTIME_DIR, which is not set";
      return false;
    }
    Path = std::string(Dir) + "/" + Name;
  }
  // The terminating zero needs room too: with Linux's 108 bytes, a path of 107 characters passes
  // and one of 108 is refused.
  if (Path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    Why = "the Wayland socket path is too long: \"" + PrintableWaylandName(Path) + "\"";
    return false;
  }
  return true;
}

std::string PrintableWaylandName(std::string Name) {
  for (char& C : Name)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) C = '?';
  return Name;
}
