// The out-of-memory line, written in one system call from memory made beforehand.
#include "OutOfMemory.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "ProgramName.h"

void ExitOutOfMemory() {
  const std::string_view Name = ProgramName();
  static constexpr std::string_view Text = ": out of memory\n";
  iovec Line[] = {{const_cast<char*>(Name.data()), Name.size()}, {const_cast<char*>(Text.data()), Text.size()}};
  std::fflush(stdout);
  [[maybe_unused]] const ssize_t Written = writev(STDERR_FILENO, Line, 2);  // one write: one whole line
  _exit(1);
}
