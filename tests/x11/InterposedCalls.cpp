#include "InterposedCalls.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>

#include <cerrno>

namespace InterposedCalls {
int EpollWaits = 0;
bool EpollRefused = false;
int Reads = 0;
}  // namespace InterposedCalls

namespace {

template <class TFunction>
TFunction* Next(const char* Name) {
  return reinterpret_cast<TFunction*>(dlsym(RTLD_NEXT, Name));
}

}  // namespace

extern "C" int epoll_pwait2(int Set, epoll_event* Events, int Most, const timespec* Timeout,
                            const sigset_t* Mask) {
  ++InterposedCalls::EpollWaits;
  if (InterposedCalls::EpollRefused) {
    errno = ENOSYS;
    return -1;
  }
  static const auto Real = Next<int(int, epoll_event*, int, const timespec*, const sigset_t*)>("epoll_pwait2");
  return Real(Set, Events, Most, Timeout, Mask);
}

extern "C" ssize_t recvmsg(int Socket, msghdr* Message, int Flags) {
  ++InterposedCalls::Reads;
  static const auto Real = Next<ssize_t(int, msghdr*, int)>("recvmsg");
  return Real(Socket, Message, Flags);
}
