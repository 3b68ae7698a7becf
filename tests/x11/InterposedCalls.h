#pragma once
// The test program's own epoll_pwait2 and recvmsg, in front of the C
// library's (Xlib and xcb read the connection with recvmsg): they count the
// calls, and the timed epoll wait, while refused, fails as on a kernel
// without it.

namespace InterposedCalls {
extern int EpollWaits;
extern bool EpollRefused;
extern int Reads;
}  // namespace InterposedCalls
