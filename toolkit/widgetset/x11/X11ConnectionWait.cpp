/*
 * Wait uses the epoll set while Set is valid and otherwise ppoll; a failed setup or a refused wait
 * sets Set to -1 for good. Watch records Other either way, so the polling path covers it too.
 */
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

void TX11ConnectionWait::Watch(int Descriptor) {
  // The old descriptor leaves the set first, so at most two are registered, which is what Ready in
  // Wait has room for.
  if (Set >= 0 && Other >= 0) epoll_ctl(Set, EPOLL_CTL_DEL, Other, nullptr);
  Other = Descriptor;
  if (Set < 0 || Other < 0) return;
  epoll_event E{};
  E.events = EPOLLIN;
  E.data.fd = Other;
  epoll_ctl(Set, EPOLL_CTL_ADD, Other, &E);
}

int TX11ConnectionWait::Wait(const timespec* Timeout) {
  if (Set >= 0) {
    epoll_event Ready[2];
    const int R = epoll_pwait2(Set, Ready, 2, Timeout, nullptr);
    // A signal says nothing against epoll, so EINTR keeps the set and returns -1 with errno
    // intact.
    if (R >= 0 || errno == EINTR) {
      int Which = 0;
      for (int I = 0; I < R; ++I) Which |= Ready[I].data.fd == Connection ? ConnectionReady : OtherReady;
      return R > 0 ? Which : R;
    }
    // Refused: a real fault of the connection shows again in the poll.
    close(Set);
    Set = -1;
  }
  pollfd P[2] = {{Connection, POLLIN, 0}, {Other, POLLIN, 0}};
  const int R = ppoll(P, Other >= 0 ? 2 : 1, Timeout, nullptr);
  if (R <= 0) return R;
  // Any revents bit counts, so a hang-up or error is reported as ready too; both ready gives 1 | 2
  // = 3.
  return (P[0].revents ? ConnectionReady : 0) | (Other >= 0 && P[1].revents ? OtherReady : 0);
}
