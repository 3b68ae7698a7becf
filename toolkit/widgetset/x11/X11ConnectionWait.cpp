#include "X11ConnectionWait.h"

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

TX11ConnectionWait::TX11ConnectionWait(int Connection) : Connection(Connection) {
  Set = epoll_create1(EPOLL_CLOEXEC);
  if (Set < 0) return;
  epoll_event E{};
  E.events = EPOLLIN;
  E.data.fd = Connection;
  if (epoll_ctl(Set, EPOLL_CTL_ADD, Connection, &E) != 0) {
    close(Set);
    Set = -1;
  }
}

TX11ConnectionWait::~TX11ConnectionWait() {
  if (Set >= 0) close(Set);
}

int TX11ConnectionWait::Wait(const timespec* Timeout) {
  if (Set >= 0) {
    epoll_event Ready;
    const int R = epoll_pwait2(Set, &Ready, 1, Timeout, nullptr);
    if (R >= 0 || errno == EINTR) return R > 0 ? 1 : R;
    // Refused: a real fault of the connection shows again in the poll.
    close(Set);
    Set = -1;
  }
  pollfd P{Connection, POLLIN, 0};
  const int R = ppoll(&P, 1, Timeout, nullptr);
  return R > 0 ? 1 : R;
}
