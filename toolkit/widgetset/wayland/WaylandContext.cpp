/*
 * Keeps the connection to the Wayland compositor going: it sends requests, sleeps until something
 * happens, dispatches what arrived and turns a broken connection into a readable message. Pump
 * does one such turn, waiting on the compositor and the accessibility bridge through one epoll
 * descriptor. Roundtrip and AwaitWithinStartupBound repeat it until an answer comes or the time is
 * up. Window events wait in Queue under their window's id. Lost and WaylandFail do not return, and
 * the code after their calls counts on that.
 */
#include "WaylandContext.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "WaylandDecor.h"
#include "WaylandSocketPath.h"
#include "WaylandWindow.h"
#include "toolkit/base/ProgramName.h"
#include "toolkit/widgetset/FramebufferSize.h"
#include "toolkit/widgetset/MonotonicClock.h"

namespace {

constexpr std::uint64_t AtspiDescriptor = 1;

}  // namespace

void WaylandFail(const std::string& Message) {
  std::fprintf(stderr, "%s: %s\n", ProgramName(), Message.c_str());
  std::exit(1);
}

namespace {

char LibraryLine[512];  // the last line libwayland-client had to say

// Each line overwrites the one before; one longer than 511 bytes is cut.
void KeepLibraryLine(const char* Format, va_list Arguments) {
  std::vsnprintf(LibraryLine, sizeof LibraryLine, Format, Arguments);
}

// The compositor's words for the protocol error Code on Interface Id, from
// the line the library writes of it ("<interface>@<id>: error <code>: <words>");
// empty when it wrote none.
std::string ProtocolErrorWords(const char* Interface, std::uint32_t Id, std::uint32_t Code) {
  // For interface xdg_surface, id 12 and code 3 the line must begin with "xdg_surface@12: error 3:
  // ". The match keeps an unrelated last line from being reported as the reason.
  const std::string Start =
      std::string(Interface) + "@" + std::to_string(Id) + ": error " + std::to_string(Code) + ": ";
  std::string Line = LibraryLine;
  if (Line.rfind(Start, 0) != 0) return {};
  Line.erase(0, Start.size());
  while (!Line.empty() && (Line.back() == '\n' || Line.back() == ' ')) Line.pop_back();
  return PrintableWaylandName(Line.substr(0, 200));
}

}  // namespace

// Without this handler LibraryLine stays empty, and Lost can name the error's code and object but
// not the compositor's words.
void KeepWaylandLibraryLines() { wl_log_set_handler_client(KeepLibraryLine); }

TWaylandContext::~TWaylandContext() {
  if (KeyState) xkb_state_unref(KeyState);
  if (Keymap) xkb_keymap_unref(Keymap);
  if (Xkb) xkb_context_unref(Xkb);
  if (Epoll >= 0) close(Epoll);
  // What follows belongs to the connection. Destroying these objects needs it still open, so the
  // disconnect comes last.
  if (!Display) return;
  if (DecorContext) Decor.Unref(DecorContext);
  if (Keyboard) wl_keyboard_destroy(Keyboard);
  if (Pointer) wl_pointer_destroy(Pointer);
  if (Seat) wl_seat_destroy(Seat);
  for (wl_output* O : Outputs) wl_output_destroy(O);
  if (Decorations) zxdg_decoration_manager_v1_destroy(Decorations);
  if (WmBase) xdg_wm_base_destroy(WmBase);
  if (Shm) wl_shm_destroy(Shm);
  if (Compositor) wl_compositor_destroy(Compositor);
  if (Registry) wl_registry_destroy(Registry);
  wl_display_disconnect(Display);
}

// Null when no window has this id, as for an event that outlived its window.
TWaylandWindow* TWaylandContext::FindWindow(std::uint64_t Id) const {
  for (TWaylandWindow* W : Windows)
    if (W->Id() == Id) return W;
  return nullptr;
}

TWaylandWindow* TWaylandContext::WindowOf(wl_surface* Surface) const {
  // An input event may name a surface that has been destroyed here already, which arrives as null.
  if (!Surface) return nullptr;
  for (TWaylandWindow* W : Windows)
    if (W->Surface() == Surface) return W;
  return nullptr;
}

void TWaylandContext::Post(const TWaylandWindow& Window, const TWindowEvent& Event) {
  Queue.push_back({Window.Id(), Event});
}

void TWaylandContext::FitToScreen(std::int32_t& Width, std::int32_t& Height) const {
  // A side that is not above zero counts as unknown and is limited by MaxClientSide instead, each
  // side on its own.
  const TSize Screen{ScreenWidth > 0 ? ScreenWidth : MaxClientSide, ScreenHeight > 0 ? ScreenHeight : MaxClientSide};
  const TSize Fit = FramebufferSize({Width, Height}, Screen, {1, 1});
  Width = Fit.Width;
  Height = Fit.Height;
}

void TWaylandContext::Lost() {
  const int Error = wl_display_get_error(Display);
  // A protocol error is recorded with its object, whatever the error number
  // (one on wl_display itself comes as EINVAL, ENOMEM, EPROTO or EFAULT).
  const wl_interface* Interface = nullptr;
  std::uint32_t Id = 0;
  const std::uint32_t Code = wl_display_get_protocol_error(Display, &Interface, &Id);
  // EPROTO without an interface means that the object in error is already gone on this side, so
  // its name and the compositor's words cannot be looked up.
  if (Interface || Error == EPROTO) {
    const std::string Object =
        Interface ? std::string(Interface->name) + " " + std::to_string(Id) : "a destroyed object";
    const std::string Words = Interface ? ProtocolErrorWords(Interface->name, Id, Code) : std::string();
    WaylandFail("the Wayland compositor \"" + Name + "\" reported protocol error " + std::to_string(Code) + " on " +
                Object + (Words.empty() ? std::string() : ": " + Words));
  }
  WaylandFail("lost the connection to the Wayland compositor \"" + Name + "\"" +
              (Error ? std::string(": ") + std::strerror(Error) : std::string()));
}

// A negative TimeoutNs sets no limit. With StopWhenQueued, window events already in Queue end the
// call before it sleeps.
bool TWaylandContext::Pump(long long TimeoutNs, bool StopWhenQueued) {
  // The library refuses to prepare a read while events wait undispatched, so they are dispatched
  // until it agrees. From then on every path that continues must either read or cancel, exactly
  // once.
  while (wl_display_prepare_read(Display) != 0)
    if (wl_display_dispatch_pending(Display) < 0) Lost();
  // Requests go out before the sleep; a full socket is waited on with the
  // events. One the compositor has closed is read to its end first: a
  // protocol error, its last word, may wait there.
  const bool Failed = wl_display_flush(Display) < 0;
  const bool Full = Failed && errno == EAGAIN;
  if (Failed && errno != EAGAIN && errno != EPIPE) {
    wl_display_cancel_read(Display);
    Lost();
  }
  // EPOLLOUT is asked for only while the socket is full; a socket with room is writable all the
  // time and would end every sleep at once. E.data stays 0, the connection's mark.
  if (Full != WaitingToWrite) {
    epoll_event E{};
    E.events = EPOLLIN | (Full ? EPOLLOUT : 0u);
    epoll_ctl(Epoll, EPOLL_CTL_MOD, wl_display_get_fd(Display), &E);
    WaitingToWrite = Full;
  }
  if (StopWhenQueued && !Queue.empty()) {  // events dispatched above wait to be delivered
    wl_display_cancel_read(Display);
    return true;
  }
  const TAtspiLoop::TSleep Sleep =
      Atspi.Sleep(TimeoutNs < 0 ? std::nullopt : std::optional<TMonoTime>(TimeoutNs), [this] { return StartAtspi(); });
  // A sleep without a length becomes -1, which selects the wait without a timeout below.
  const long long SleepNs = Sleep.Over ? 0 : Sleep.Length ? Sleep.Length->count() : -1;  // at its end: one look
  epoll_event Ready[2]{};
  int R;
  if (SleepNs < 0) {
    R = epoll_pwait2(Epoll, Ready, 2, nullptr, nullptr);
  } else {
    // The nanosecond field must stay below one second: 1500000000 ns becomes 1 s and 500000000 ns.
    const timespec T{time_t(SleepNs / 1000000000), long(SleepNs % 1000000000)};
    R = epoll_pwait2(Epoll, Ready, 2, &T, nullptr);
  }
  // A signal is no failure: R is -1, the loop below finds no entries and the prepared read is
  // cancelled.
  if (R < 0 && errno != EINTR) {
    wl_display_cancel_read(Display);
    WaylandFail(std::string("waiting for the Wayland compositor failed: ") + std::strerror(errno));
  }
  bool Connection = false, Bridge = false;
  for (int I = 0; I < R; ++I) {
    bool& Which = Ready[I].data.u64 == AtspiDescriptor ? Bridge : Connection;
    // Being writable alone does not count, since there is nothing to read then; the next Pump
    // flushes the waiting requests. Hangup and error do count, so that the read finds out what
    // happened.
    Which = Which || (Ready[I].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0;
  }
  if (Connection) {
    if (wl_display_read_events(Display) < 0) Lost();
  } else {
    wl_display_cancel_read(Display);
  }
  // Reading only puts events in the library's queue; their listeners run here.
  if (wl_display_dispatch_pending(Display) < 0) Lost();
  return !Atspi.Woke(Bridge, R == 0) && R >= 0;
}

// In Epoll the connection is told apart by its data, 0; the bridge's is AtspiDescriptor.
std::unique_ptr<TAtspiBridge> TWaylandContext::StartAtspi() {
  std::unique_ptr<TAtspiBridge> Bridge = TAtspiBridge::Start(ProgramName());
  epoll_event E{};
  E.events = EPOLLIN;
  E.data.u64 = AtspiDescriptor;
  // A bridge that cannot be watched could never wake Pump, so it is dropped and the caller gets
  // null, as when none could be started.
  if (Bridge && epoll_ctl(Epoll, EPOLL_CTL_ADD, Bridge->Descriptor(), &E) != 0) Bridge.reset();
  return Bridge;
}

void TWaylandContext::Roundtrip(const char* What) {
  bool Done = false;
  static const wl_callback_listener Listener = {[](void* Data, wl_callback* Callback, std::uint32_t) {
    *static_cast<bool*>(Data) = true;
    wl_callback_destroy(Callback);
  }};
  wl_callback* Callback = wl_display_sync(Display);
  // The listener writes to Done on this stack frame. That holds because the wait below returns
  // only once Done is set, or else the process ends.
  wl_callback_add_listener(Callback, &Listener, &Done);
  AwaitWithinStartupBound([&] { return Done; }, std::string("answer ") + What);
}

void TWaylandContext::AwaitWithinStartupBound(const std::function<bool()>& Done, const std::string& What) {
  const TMonoTime Start = MonotonicNow();
  const long long Bound = WaylandStartupBoundSeconds * 1000000000LL;
  while (!Done()) {
    // Each turn gets only the time left: with a bound of 10 seconds and 4 spent, Pump may sleep
    // for 6. Events that arrive for windows do not cut the wait short and stay in Queue.
    const long long Spent = (MonotonicNow() - Start).count();
    // Done is asked once more after a Pump that returned false, because that very turn may have
    // dispatched the answer.
    if (Spent >= Bound || (!Pump(Bound - Spent, false) && !Done()))
      WaylandFail("the Wayland compositor \"" + Name + "\" did not " + What + " within " +
                  std::to_string(WaylandStartupBoundSeconds) + " seconds");
  }
}
