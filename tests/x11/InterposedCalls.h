#pragma once
// The test program's own epoll_pwait2 and recvmsg, in front of the C
// library's (Xlib and xcb read the connection with recvmsg): they count the
// calls, and the timed epoll wait, while refused, fails as on a kernel
// without it. Also its own Xlib calls that search the event queue: for one
// connection they count the queued events each search may look at. And xcb's
// wait for the reply to a round trip: BeforeRoundTripWait, when set, runs
// first.

struct _XDisplay;

namespace InterposedCalls {
extern int EpollWaits;
extern bool EpollRefused;
extern int Reads;
extern _XDisplay* SearchedDisplay;
extern long EventsSearched;
extern void (*BeforeRoundTripWait)();
}  // namespace InterposedCalls
