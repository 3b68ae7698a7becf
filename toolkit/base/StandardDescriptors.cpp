#include "StandardDescriptors.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>

#ifdef _WIN32
// The C runtime's descriptors: one without a handle of the system behind it is closed.
static bool IsOpen(int Fd) { return _get_osfhandle(Fd) != -1; }
static int OpenNull() { return _open("NUL", _O_RDWR); }
static void Move(int From, int To) {
  _dup2(From, To);
  _close(From);
}
#else
static bool IsOpen(int Fd) { return fcntl(Fd, F_GETFD) != -1 || errno != EBADF; }
static int OpenNull() { return open("/dev/null", O_RDWR); }
static void Move(int From, int To) {
  dup2(From, To);
  close(From);
}
#endif

void OpenStandardDescriptors() {
  for (int Fd = 0; Fd <= 2; ++Fd) {
    if (IsOpen(Fd)) continue;
    // The lowest free descriptor is Fd, as the ones below it are open by now.
    const int Null = OpenNull();
    if (Null < 0) return;  // nothing to put there: the descriptors stay as they came
    if (Null != Fd) Move(Null, Fd);
  }
}
