/*
 * Starts the connection to the compositor and runs the event loop on it. Start-up loads the
 * libraries, connects and makes two round trips: the first brings the list of globals, which are
 * bound as they are announced, the second the first events of the objects bound. After that,
 * listeners put window events on the context's queue while it is pumped, and WaitEvents hands them
 * to the windows. A failure at start-up ends the process with a message.
 */
#include "WaylandWidgetSet.h"

#include <signal.h>
#include <sys/epoll.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "WaylandContext.h"
#include "WaylandDecor.h"
#include "WaylandInput.h"
#include "WaylandLibraries.h"
#include "WaylandSocketPath.h"
#include "WaylandWindow.h"
#include "toolkit/graphics/FontSource.h"
#include "toolkit/widgetset/FramebufferSize.h"
#include "toolkit/widgetset/MonotonicClock.h"

namespace {

// Width and height are raised separately: outputs of 1920 x 1080 and 1080 x 1920 give 1920 x 1920.
// Modes that are not the current one are ignored, and the values never shrink.
void OutputMode(void* Data, wl_output*, std::uint32_t Flags, std::int32_t Width, std::int32_t Height, std::int32_t) {
  auto& C = *static_cast<TWaylandContext*>(Data);
  if (!(Flags & WL_OUTPUT_MODE_CURRENT)) return;
  C.ScreenWidth = std::clamp(std::max(C.ScreenWidth, Width), 1, MaxClientSide);
  C.ScreenHeight = std::clamp(std::max(C.ScreenHeight, Height), 1, MaxClientSide);
}

const wl_output_listener OutputListener = {
    [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
       const char*, std::int32_t) {},  // geometry
    OutputMode,
    [](void*, wl_output*) {},                 // done
    [](void*, wl_output*, std::int32_t) {},   // scale
    [](void*, wl_output*, const char*) {},    // name
    [](void*, wl_output*, const char*) {},    // description
};

// A compositor may treat a client that leaves its pings unanswered as hung.
const xdg_wm_base_listener WmBaseListener = {
    [](void*, xdg_wm_base* Base, std::uint32_t Serial) { xdg_wm_base_pong(Base, Serial); },
};

// Binding a version above the offered one is a protocol error, and one above the wanted one could
// bring events the listeners here have no entry for. An offer of 7 with 5 wanted binds 5.
template <class T>
T* Bind(wl_registry* R, std::uint32_t Name, const wl_interface& Interface, std::uint32_t Offered,
        std::uint32_t Wanted) {
  return static_cast<T*>(wl_registry_bind(R, Name, &Interface, std::min(Offered, Wanted)));
}

// Takes the first global of each kind and leaves later ones alone, except for outputs, which are
// all bound. A wl_compositor below version 4 is passed over, so start-up then reports it as
// missing.
void Global(void* Data, wl_registry* R, std::uint32_t Name, const char* Interface, std::uint32_t Version) {
  auto& C = *static_cast<TWaylandContext*>(Data);
  const auto Is = [&](const wl_interface& I) { return std::strcmp(Interface, I.name) == 0; };
  if (Is(wl_compositor_interface) && !C.Compositor && Version >= 4) {
    C.Compositor = Bind<wl_compositor>(R, Name, wl_compositor_interface, Version, 4);
  } else if (Is(wl_shm_interface) && !C.Shm) {
    C.Shm = Bind<wl_shm>(R, Name, wl_shm_interface, Version, 1);
  } else if (Is(xdg_wm_base_interface) && !C.WmBase) {
    C.WmBase = Bind<xdg_wm_base>(R, Name, xdg_wm_base_interface, Version, 2);
    xdg_wm_base_add_listener(C.WmBase, &WmBaseListener, &C);
  } else if (Is(zxdg_decoration_manager_v1_interface) && !C.Decorations) {
    C.Decorations = Bind<zxdg_decoration_manager_v1>(R, Name, zxdg_decoration_manager_v1_interface, Version, 1);
  } else if (Is(wl_seat_interface) && !C.Seat) {
    C.Seat = Bind<wl_seat>(R, Name, wl_seat_interface, Version, 5);
    // Kept because a removal is announced by this number alone.
    C.SeatName = Name;
    FollowWaylandSeat(C);
  } else if (Is(wl_output_interface)) {
    wl_output* O = Bind<wl_output>(R, Name, wl_output_interface, Version, 2);
    wl_output_add_listener(O, &OutputListener, &C);
    C.Outputs.push_back(O);
  }
}

void GlobalRemove(void* Data, wl_registry*, std::uint32_t Name) {
  auto& C = *static_cast<TWaylandContext*>(Data);
  if (!C.Seat || Name != C.SeatName) return;
  // The seat went, and its devices with it.
  for (TWaylandWindow* W : {C.PointerWindow, C.KeyboardWindow})
    if (W) W->Keys().FocusLost();
  // The devices are destroyed on this side only, without release requests, and before the seat
  // they came from.
  if (C.Pointer) wl_pointer_destroy(C.Pointer);
  if (C.Keyboard) wl_keyboard_destroy(C.Keyboard);
  wl_seat_destroy(C.Seat);
  C.Pointer = nullptr;
  C.Keyboard = nullptr;
  // With Seat null, Global takes the next seat that is announced.
  C.Seat = nullptr;
  C.PointerWindow = C.KeyboardWindow = nullptr;
  C.KeysHeld.reset();
}

const wl_registry_listener RegistryListener = {Global, GlobalRemove};

class TWaylandWidgetSet final : public TWidgetSet {
 public:
  explicit TWaylandWidgetSet(std::shared_ptr<TWaylandContext> Context) : Ctx(std::move(Context)) {}

  std::unique_ptr<TNativeWindow> NewWindow(const TWindowParams& Params, TWindowEventSink& Sink) override {
    CheckClientSize("Wayland", Params.ClientWidth, Params.ClientHeight);
    return std::make_unique<TWaylandWindow>(Ctx, Params, Sink);
  }

  TFontSource* Fonts() override { return &SystemFontSource(); }

  TMonoTime Now() override { return MonotonicNow(); }

  // Sleeps until a window event or an accessibility request waits or the deadline passes, then
  // delivers. Pump may return true with nothing queued, for instance after protocol events that
  // concern no window, hence the loop. Without a deadline there is no limit to the wait.
  void WaitEvents(std::optional<TMonoTime> Deadline) override {
    TWaylandContext& C = *Ctx;
    while (C.Queue.empty() && !C.Atspi.RequestsWaiting()) {
      long long Timeout = -1;
      if (Deadline) {
        // Computed anew on each turn, so wake-ups that queue nothing do not push the deadline
        // back.
        Timeout = (*Deadline - Now()).count();
        if (Timeout <= 0) {  // one look without sleeping, which also sends what waits
          C.Pump(0, true);
          break;
        }
      }
      // A sleep to the deadline that nothing woke needs no second look.
      if (!C.Pump(Timeout, true) && Deadline && Now() >= *Deadline) break;
    }
    // Only what is queued now: a sink that runs a nested loop takes the rest.
    for (std::size_t N = C.Queue.size(); N > 0 && !C.Queue.empty(); --N) {
      // Copied and removed before delivery, because the sink may run a nested loop that takes from
      // the same queue. If three are queued and the first one's sink consumes the other two that
      // way, the check for an empty queue ends the loop although the count still stands at 2.
      const TWaylandContext::TQueued Q = C.Queue.front();
      C.Queue.pop_front();
      // Events name their window by number, not by pointer, so one whose window was closed by an
      // earlier event finds no window and is dropped.
      if (TWaylandWindow* W = C.FindWindow(Q.WindowId)) W->Deliver(Q.Event);
    }
    C.Atspi.DeliverRequests();
  }

 private:
  std::shared_ptr<TWaylandContext> Ctx;
};

}  // namespace

// The order matters: the libraries must be loaded before the first call into them, and their log
// lines must be kept before connecting, so that a failure there stays one line.
std::unique_ptr<TWidgetSet> CreateWaylandWidgetSet(const std::string& ApplicationClass) {
  std::string Error;
  if (!LoadWaylandLibraries(Error)) WaylandFail(Error);
  KeepWaylandLibraryLines();
  auto C = std::make_shared<TWaylandContext>();
  const char* Socket = std::getenv("WAYLAND_SOCKET");
  const char* Name = std::getenv("WAYLAND_DISPLAY");
  // Follows the order in which libwayland itself picks the connection: a handed-over socket, then
  // the named display, then wayland-0.
  C->Name = PrintableWaylandName(Socket && *Socket ? std::string("WAYLAND_SOCKET=") + Socket
                                                   : Name && *Name ? Name : "wayland-0");
  for (char Ch : ApplicationClass) C->AppId += char(std::tolower(static_cast<unsigned char>(Ch)));
  // A write to a dead connection must end in the connection-lost message, not SIGPIPE.
  struct sigaction Old{};
  // Changed only where the default action is in place; a handler the program has installed stays.
  if (sigaction(SIGPIPE, nullptr, &Old) == 0 && Old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  C->Display = wl_display_connect(nullptr);
  if (!C->Display) {
    // Read before anything else can overwrite it.
    const int Error = errno;
    std::string Path, Why;  // a place that cannot be named says why, as the library would have
    // Where a socket was handed over or the path can be built, the reason is the error of the
    // connect; otherwise Why keeps what WaylandSocketPath said about the path.
    if ((Socket && *Socket) || WaylandSocketPath(Name && *Name ? Name : "wayland-0", Path, Why))
      Why = Error ? std::strerror(Error) : "";
    WaylandFail("cannot connect to the Wayland compositor \"" + C->Name + "\"" + (Why.empty() ? "" : ": " + Why));
  }
  C->Epoll = epoll_create1(EPOLL_CLOEXEC);
  epoll_event E{};
  E.events = EPOLLIN;
  if (C->Epoll < 0 || epoll_ctl(C->Epoll, EPOLL_CTL_ADD, wl_display_get_fd(C->Display), &E) != 0)
    WaylandFail(std::string("cannot wait for the Wayland compositor: ") + std::strerror(errno));
  C->Xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!C->Xkb) WaylandFail("cannot make a keyboard context (xkbcommon)");
  C->Registry = wl_display_get_registry(C->Display);
  // The listeners hold the bare pointer. It stays valid when the shared pointer is moved into the
  // widget set, as the context itself does not move.
  wl_registry_add_listener(C->Registry, &RegistryListener, C.get());
  C->Roundtrip("the list of its globals");
  // Can be judged only after the round trip, when every global has been announced. Seat, outputs
  // and decorations are not required.
  const char* Missing = !C->Compositor ? "wl_compositor 4" : !C->Shm ? "wl_shm" : !C->WmBase ? "xdg_wm_base" : nullptr;
  if (Missing) WaylandFail("the Wayland compositor \"" + C->Name + "\" offers no " + Missing);
  // Title bars: the compositor's where it draws them, else libdecor's where it is
  // installed (SKY_LIBDECOR=1 takes libdecor's anyway, which then asks for the
  // compositor's itself), else none.
  const char* ForceDecor = std::getenv("SKY_LIBDECOR");
  // Decorations is settled by the first round trip, and the second one then also covers the
  // requests libdecor sends here. A null result leaves the windows without title bars.
  if (!C->Decorations || (ForceDecor && std::strcmp(ForceDecor, "1") == 0)) C->DecorContext = StartDecor(*C);
  C->Roundtrip("the seat and the outputs");  // their first events, the keymap among them
  return std::make_unique<TWaylandWidgetSet>(std::move(C));
}
