#pragma once
// The test program's own epoll_pwait2, in front of the C library's: it counts
// the calls and, while refused, fails them as a kernel without the call does.

namespace TimedEpoll {
extern int Calls;
extern bool Refused;
}  // namespace TimedEpoll
