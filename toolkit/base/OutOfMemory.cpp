// The out-of-memory line, written in one system call from memory made beforehand.
#include "OutOfMemory.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/uio.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ProgramName.h"

void ExitOutOfMemory() {
  const std::string_view Name = ProgramName();
  static constexpr std::string_view Text = ": out of memory\n";
  std::fflush(stdout);
#ifdef _WIN32
  static char Line[256 + Text.size()];  // the name has at most 255 bytes
  std::memcpy(Line, Name.data(), Name.size());
  std::memcpy(Line + Name.size(), Text.data(), Text.size());
  [[maybe_unused]] const int Written = _write(2, Line, unsigned(Name.size() + Text.size()));
#else
  iovec Line[] = {{const_cast<char*>(Name.data()), Name.size()}, {const_cast<char*>(Text.data()), Text.size()}};
  [[maybe_unused]] const ssize_t Written = writev(STDERR_FILENO, Line, 2);  // one write: one whole line
#endif
  std::_Exit(1);
}
