#include "StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void OpenStandardDescriptors() {
  for (int Fd = 0; Fd <= 2; ++Fd) {
    if (fcntl(Fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is Fd, as the ones below it are open by now.
    const int Null = open("/dev/null", O_RDWR);
    if (Null < 0) return;  // nothing to put there: the descriptors stay as they came
    if (Null != Fd) {
      dup2(Null, Fd);
      close(Null);
    }
  }
}
