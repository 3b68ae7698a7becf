#pragma once
// Whether a shared library is mapped into this process, read from
// /proc/self/maps (never where there is no such file, as on Windows).

#include <fstream>
#include <string>

inline bool LibraryLoaded(const std::string& Name) {
  std::ifstream Maps("/proc/self/maps");
  for (std::string Line; std::getline(Maps, Line);)
    if (Line.find(Name) != std::string::npos) return true;
  return false;
}
