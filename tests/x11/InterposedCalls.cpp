/*
 * Stands in front of libc, Xlib and xcb calls by defining functions of the same names, which the
 * dynamic linker finds before the libraries' own. A wrapper updates a counter or runs a hook, then
 * forwards its arguments unchanged to the real function. The switches and counters are plain
 * globals without locking, and nothing here resets them, so a reader must clear them or compare
 * against an earlier value.
 */
#include "InterposedCalls.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cerrno>

namespace InterposedCalls {
int EpollWaits = 0;
bool EpollRefused = false;
int Reads = 0;
// While null, no search is counted, since the comparison is against a live display.
_XDisplay* SearchedDisplay = nullptr;
long EventsSearched = 0;
void (*BeforeRoundTripWait)() = nullptr;
}  // namespace InterposedCalls

namespace {

// RTLD_NEXT searches only the objects after this one; an ordinary lookup would find the wrapper
// again and recurse without end. The cast is unchecked, so TFunction must match the real signature
// exactly.
template <class TFunction>
TFunction* Next(const char* Name) {
  return reinterpret_cast<TFunction*>(dlsym(RTLD_NEXT, Name));
}

}  // namespace

extern "C" int epoll_pwait2(int Set, epoll_event* Events, int Most, const timespec* Timeout,
                            const sigset_t* Mask) {
  ++InterposedCalls::EpollWaits;
  // Refused waits are already counted. ENOSYS is what a kernel lacking the call reports.
  if (InterposedCalls::EpollRefused) {
    errno = ENOSYS;
    return -1;
  }
  static const auto Real = Next<int(int, epoll_event*, int, const timespec*, const sigset_t*)>("epoll_pwait2");
  return Real(Set, Events, Most, Timeout, Mask);
}

extern "C" ssize_t recvmsg(int Socket, msghdr* Message, int Flags) {
  // Counted before the call, so reads that fail or find nothing count too, on whatever socket.
  ++InterposedCalls::Reads;
  static const auto Real = Next<ssize_t(int, msghdr*, int)>("recvmsg");
  return Real(Socket, Message, Flags);
}

namespace {

using TPredicate = Bool(Display*, XEvent*, XPointer);

// Adds the queue's length, not one per search: three searches of a queue holding 5 events add 15.
void CountSearch(Display* D) {
  if (D == InterposedCalls::SearchedDisplay) InterposedCalls::EventsSearched += QLength(D);
}

}  // namespace

// A search may stop early, or read more events while it goes; the whole queue
// at its start is what it may have to look at.
extern "C" Bool XCheckIfEvent(Display* D, XEvent* E, TPredicate* Predicate, XPointer Arg) {
  CountSearch(D);
  static const auto Real = Next<Bool(Display*, XEvent*, TPredicate*, XPointer)>("XCheckIfEvent");
  return Real(D, E, Predicate, Arg);
}

extern "C" int XPeekIfEvent(Display* D, XEvent* E, TPredicate* Predicate, XPointer Arg) {
  CountSearch(D);
  static const auto Real = Next<int(Display*, XEvent*, TPredicate*, XPointer)>("XPeekIfEvent");
  return Real(D, E, Predicate, Arg);
}

// This call can block until a match arrives; events that come in meanwhile are not counted.
extern "C" int XIfEvent(Display* D, XEvent* E, TPredicate* Predicate, XPointer Arg) {
  CountSearch(D);
  static const auto Real = Next<int(Display*, XEvent*, TPredicate*, XPointer)>("XIfEvent");
  return Real(D, E, Predicate, Arg);
}

extern "C" Bool XCheckTypedWindowEvent(Display* D, Window W, int Type, XEvent* E) {
  CountSearch(D);
  static const auto Real = Next<Bool(Display*, Window, int, XEvent*)>("XCheckTypedWindowEvent");
  return Real(D, W, Type, E);
}

extern "C" Bool XCheckWindowEvent(Display* D, Window W, long Mask, XEvent* E) {
  CountSearch(D);
  static const auto Real = Next<Bool(Display*, Window, long, XEvent*)>("XCheckWindowEvent");
  return Real(D, W, Mask, E);
}

extern "C" Bool XCheckTypedEvent(Display* D, int Type, XEvent* E) {
  CountSearch(D);
  static const auto Real = Next<Bool(Display*, int, XEvent*)>("XCheckTypedEvent");
  return Real(D, Type, E);
}

extern "C" Bool XCheckMaskEvent(Display* D, long Mask, XEvent* E) {
  CountSearch(D);
  static const auto Real = Next<Bool(Display*, long, XEvent*)>("XCheckMaskEvent");
  return Real(D, Mask, E);
}

extern "C" xcb_get_input_focus_reply_t* xcb_get_input_focus_reply(xcb_connection_t* X, xcb_get_input_focus_cookie_t Cookie,
                                                                 xcb_generic_error_t** Error) {
  // Runs on the calling thread after the request was issued but before its reply is waited for,
  // and again on each call until the pointer is null.
  if (InterposedCalls::BeforeRoundTripWait) InterposedCalls::BeforeRoundTripWait();
  static const auto Real = Next<xcb_get_input_focus_reply_t*(xcb_connection_t*, xcb_get_input_focus_cookie_t,
                                                             xcb_generic_error_t**)>("xcb_get_input_focus_reply");
  return Real(X, Cookie, Error);
}
