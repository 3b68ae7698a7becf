// The program's name from the one the process was started by.
#include "ProgramName.h"

#include <cerrno>
#include <cstring>

// Made once into a buffer of its own, so that no use allocates: the name is
// also written when memory has run out, and while the process exits.
const char* ProgramName() {
  static char Name[256];  // a file name has at most 255 bytes
  static const bool Made = [] {
    std::strncpy(Name, program_invocation_short_name, sizeof Name - 1);  // glibc: argv[0] without its directory
    if (char* Dot = std::strrchr(Name, '.'); Dot && Dot != Name) *Dot = '\0';
    if (!*Name) std::strcpy(Name, "program");
    return true;
  }();
  (void)Made;
  return Name;
}
