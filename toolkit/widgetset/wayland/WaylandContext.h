#pragma once
// What every part of the Wayland widget set shares: the connection, the
// globals the compositor offers, the seat's input devices, the open windows,
// and the contract events waiting to be delivered.

#include "WaylandCoreProtocol.h"
#include "XdgDecorationProtocol.h"
#include "XdgShellProtocol.h"

#include <xkbcommon/xkbcommon.h>

#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/widgetset/WidgetSet.h"
#include "toolkit/widgetset/atspi/AtspiLoop.h"

class TWaylandWindow;
struct libdecor;

// Keys by their evdev code (wl_keyboard's key numbers).
inline constexpr std::size_t WaylandKeyCodes = 768;

struct TWaylandContext {
  TWaylandContext() = default;
  TWaylandContext(const TWaylandContext&) = delete;
  TWaylandContext& operator=(const TWaylandContext&) = delete;
  ~TWaylandContext();  // releases what is bound and disconnects

  std::string Name;   // the compositor as the messages name it (printable)
  std::string AppId;  // of every window
  wl_display* Display = nullptr;
  wl_registry* Registry = nullptr;
  wl_compositor* Compositor = nullptr;
  wl_shm* Shm = nullptr;
  xdg_wm_base* WmBase = nullptr;
  zxdg_decoration_manager_v1* Decorations = nullptr;  // none: the compositor draws no title bars
  libdecor* DecorContext = nullptr;  // draws them then, where it is installed (WaylandDecor.h)
  wl_seat* Seat = nullptr;
  std::uint32_t SeatName = 0;  // the seat's global, followed should it go
  wl_pointer* Pointer = nullptr;
  wl_keyboard* Keyboard = nullptr;
  std::vector<wl_output*> Outputs;
  std::int32_t ScreenWidth = 0, ScreenHeight = 0;  // the largest output's mode; 0: none known

  xkb_context* Xkb = nullptr;
  xkb_keymap* Keymap = nullptr;
  xkb_state* KeyState = nullptr;
  std::bitset<WaylandKeyCodes> KeysHeld;  // on the seat's keyboard, as its events tell

  std::vector<TWaylandWindow*> Windows;
  TWaylandWindow* PointerWindow = nullptr;   // under the pointer (or holding it, while a button is down)
  TWaylandWindow* KeyboardWindow = nullptr;  // with the keyboard focus
  std::int32_t PointerX = 0, PointerY = 0;

  struct TQueued {
    std::uint64_t WindowId;
    TWindowEvent Event;
  };
  std::deque<TQueued> Queue;
  std::uint64_t NextWindowId = 1;

  TWaylandWindow* FindWindow(std::uint64_t Id) const;
  TWaylandWindow* WindowOf(wl_surface* Surface) const;  // null: not one of ours
  void Post(const TWaylandWindow& Window, const TWindowEvent& Event);

  // The framebuffer's size for a client area (FramebufferSize.h): cut to the
  // largest output (none known: to MaxClientSide), at least 1 x 1.
  void FitToScreen(std::int32_t& Width, std::int32_t& Height) const;

  // Flushes, waits until the connection has events (or Timeout, in
  // nanoseconds, has passed; negative: no timeout) and dispatches them;
  // false once the timeout passed without any. With StopWhenQueued it does
  // not wait while contract events are queued. A lost connection or a
  // protocol error ends the process. The accessibility bridge is served in
  // the same sleep (AtspiLoop.h), which it may end early (then true).
  bool Pump(long long TimeoutNs, bool StopWhenQueued);
  // Waits, at most StartupBoundSeconds, until the compositor has answered
  // every request sent so far; What names the step in the message that ends
  // the process otherwise.
  void Roundtrip(const char* What);
  // Pumps until Done holds, at most StartupBoundSeconds; past it, the line
  // "the Wayland compositor ... did not <What> within ..." ends the process.
  void AwaitWithinStartupBound(const std::function<bool()>& Done, const std::string& What);
  [[noreturn]] void Lost();

  int Epoll = -1;
  bool WaitingToWrite = false;  // the socket was full at the last flush
  // The accessibility bridge, its descriptor in Epoll once it has started.
  TAtspiLoop Atspi;
  std::unique_ptr<TAtspiBridge> StartAtspi();
};

inline constexpr int WaylandStartupBoundSeconds = 10;

// One line on stderr and exit code 1.
[[noreturn]] void WaylandFail(const std::string& Message);

// libwayland-client's own lines are kept from then on instead of written on
// stderr, so that a fault is the one line of the program's, which takes the
// compositor's words for a protocol error from them.
void KeepWaylandLibraryLines();
