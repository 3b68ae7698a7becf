// The program's name from the one the process was started by.
#include "ProgramName.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// The name the process was started by, its directory perhaps with it.
static const char* StartedAs() {
#ifdef _WIN32
  return _pgmptr ? _pgmptr : "";  // the C runtime's copy of the executable's path
#else
  return program_invocation_short_name;  // glibc: argv[0] without its directory
#endif
}

// Made once into a buffer of its own, so that no use allocates: the name is
// also written when memory has run out, and while the process exits.
const char* ProgramName() {
  static char Name[256];  // a file name has at most 255 bytes
  static const bool Made = [] {
    const char* Full = StartedAs();
    for (const char* P = Full; *P; ++P)
      if (*P == '/' || *P == '\\') Full = P + 1;
    std::strncpy(Name, Full, sizeof Name - 1);
    if (char* Dot = std::strrchr(Name, '.'); Dot && Dot != Name) *Dot = '\0';
    if (!*Name) std::strcpy(Name, "program");
    return true;
  }();
  (void)Made;
  return Name;
}
