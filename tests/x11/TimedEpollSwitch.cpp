/*
 * Defines epoll_pwait2 in the program itself, where each call is counted and then fails with
 * ENOSYS or goes on to the next definition.
 */
#include "TimedEpollSwitch.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/epoll.h>
#include <time.h>

#include <cerrno>

namespace TimedEpoll {
int Calls = 0;
bool Refused = false;
}  // namespace TimedEpoll

extern "C" int epoll_pwait2(int Set, epoll_event* Events, int Most, const timespec* Timeout,
                            const sigset_t* Mask) {
  ++TimedEpoll::Calls;
  if (TimedEpoll::Refused) {
    errno = ENOSYS;
    return -1;
  }
  using TReal = int (*)(int, epoll_event*, int, const timespec*, const sigset_t*);
  // RTLD_NEXT skips this definition, which would otherwise call itself.
  static const auto Real = reinterpret_cast<TReal>(dlsym(RTLD_NEXT, "epoll_pwait2"));
  return Real(Set, Events, Most, Timeout, Mask);
}
