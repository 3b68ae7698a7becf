#pragma once
// The narrow interface between the controls and a window system: the contract
// every widget set keeps, and what a new one implements. The controls own all
// pixels (a framebuffer per window); a widget set only shows them, reports
// input and keeps time. The program runs on one of its build's native widget
// sets, chosen when it starts (NativeWidgetSet.h); the tests and tools on the
// headless one.
//
// Threads: everything here runs on the one GUI thread.
//
// Sizes, one rule for every widget set: a window's client area is asked for
// with 0 to MaxClientSide pixels a side, and NewWindow refuses any other
// size with std::invalid_argument. The framebuffer covers the client area cut
// to the widget set's screen (the most that can be shown at once) and grown to
// the platform's smallest window: on X11 the server's screen and 1 x 1, on
// Wayland the largest output and 1 x 1 (the size a compositor configures is the
// client area), headless a screen of 8192 x 8192 and 0 x 0, on Windows the
// client area of the smallest window of its style (from the first Show on) and
// 1 x 1. Beyond the framebuffer
// a window shows its Color. Every Resize event carries the framebuffer's new
// size. FramebufferSize.h holds the rule; every widget set calls it.
//
// Placement: Left and Top (and CenterOnOwner) are a hint. A window manager
// may place the window elsewhere, and a platform without one puts it there;
// Wayland has no way to pass it on at all.
//
// The framebuffer and Present: the controls write the framebuffer whenever
// they run (while an event is delivered, in a timer's tick, between turns of
// the loop), and it stays in place until the next Resize is delivered or the
// window goes. Present(Area) shows Area's pixels as they are then or as later
// writes left them: a widget set that lets its platform read the pixels where
// they lie may show a later state, never an earlier one, and the last Present
// of an area shows that area's last pixels. Before it moves or frees a
// framebuffer, a widget set waits until its platform has read it, and one
// whose platform reads while the controls write makes them wait before each
// event it delivers and before WaitEvents returns (X11 with shared memory),
// so that what the controls draw is never shown half-done.
//
// Time: Now() is monotonic. WaitEvents returns once it has delivered events,
// or at Deadline; never before Deadline without one. A widget set whose
// platform runs a loop of its own, out of WaitEvents' reach (a window being
// moved or sized on some systems), runs the due timers from inside it through
// its TimerRunner, so that they keep their deadlines.
//
// Accessibility: a window's contents are the tree under TWindowParams'
// Accessible (Accessible.h), which lives as long as the window. A widget set
// tells its platform's assistive technology about it, reading the tree when
// asked and holding no pointer into it between events: it names an object by
// its AccessibleId and finds it again from the root, so that a client asking
// for an object that has gone gets an error, never a stale one. Bounds are in
// client coordinates; the widget set adds where the client area is on the
// screen now. The controls call AccessibleChanged after a change (a child that
// appeared or went: Children on its parent); the widget set announces it as
// its platform does, or ignores it while no client listens, and never asks for
// the change to be repeated. A client's request to act (an action, or to move
// the focus) is not run inside the platform's call: the widget set answers the
// call and delivers an AccessibleAction or AccessibleFocus event afterwards,
// as it delivers input, so that the controls run it as they would a click
// (modal loops and errors included). Requests beyond a few dozen waiting for
// delivery are refused. A widget set with no assistive technology to serve
// keeps no tree and costs nothing.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Accessible.h"
#include "toolkit/graphics/GraphicsPlatform.h"
#include "toolkit/graphics/GraphicsTypes.h"
#include "toolkit/graphics/PixelSurface.h"

// Monotonic time since an arbitrary epoch of the widget set's clock.
using TMonoTime = std::chrono::nanoseconds;

// The largest side of a client area any widget set accepts (the X protocol's
// limit, and more than any screen holds).
inline constexpr std::int32_t MaxClientSide = 32767;

// The keys the controls tell apart: Space and Return press a button, Escape
// cancels a dialog, Tab and the arrows Left and Right move the focus.
enum class TKey { Space, Return, Escape, Tab, Left, Right, Other };
enum class TMouseButton { Left, Middle, Right };

struct TWindowEvent {
  enum class TKind {
    Exposed,       // Area lost its pixels: the window fills it and presents
    Resize,        // the framebuffer is now Width x Height: the client area, cut to at
                   // most the screen's size (beyond, the window shows its colour)
    MouseDown,     // Button at (X, Y), client coordinates
    MouseUp,
    MouseMove,
    MouseLeave,    // the pointer left the client area
    KeyDown,       // Key went down: never a repeat, nor a key held since before the window got the focus
    KeyUp,         // ... and up again, while the window kept the focus (both: TKeyRule, KeyRule.h)
    FocusGained,   // the window got the keyboard focus
    FocusLost,
    CloseRequest,  // the user asked to close the window
    Destroyed,     // another program destroyed the window: nothing shows in it any more
    AccessibleAction,  // assistive technology runs action Action of the object named Object
    AccessibleFocus,   // ... asks for the keyboard focus to move to the object named Object
  };
  TKind Kind = TKind::Exposed;
  TRect Area;
  std::int32_t X = 0, Y = 0;
  std::int32_t Width = 0, Height = 0;
  TMouseButton Button = TMouseButton::Left;
  TKey Key = TKey::Other;
  std::uint64_t Object = 0;  // an AccessibleId
  std::int32_t Action = 0;
};

class TWindowEventSink {
 public:
  virtual ~TWindowEventSink() = default;
  virtual void WindowEvent(const TWindowEvent& Event) = 0;
};

// Count pixels of the same 0xAARRGGBB value, straight alpha.
struct TIconRun {
  std::uint32_t Count = 0;
  std::uint32_t Pixel = 0;
};

// One square 32-bit image, row by row as runs of equal pixels whose counts add
// up to Size * Size.
struct TIconImage {
  std::int32_t Size = 0;
  const TIconRun* Runs = nullptr;
};

class TNativeWindow;

struct TWindowParams {
  std::int32_t Left = 0, Top = 0;  // outer frame's top-left corner on the screen: a hint
  std::int32_t ClientWidth = 0, ClientHeight = 0;
  std::string Caption;
  TColor Color = clBtnFace;        // background shown before our pixels arrive
  bool Sizeable = true;
  bool CenterOnOwner = false;      // dialogs open centred over Owner
  TNativeWindow* Owner = nullptr;  // transient-for window of a dialog
  std::vector<TIconImage> Icon;    // every size the application icon carries
  TAccessible* Accessible = nullptr;  // the window's contents (see Accessibility)
};

class TNativeWindow {
 public:
  virtual ~TNativeWindow() = default;
  // The client area's pixels (see Sizes above); valid until the next Resize
  // event is delivered. A new framebuffer is filled with the window's Color; on
  // a resize the pixels that still fit are kept and the rest are filled with a
  // colour of the widget set's (the window's Color, or one no control uses).
  virtual const TPixelSurface& Framebuffer() = 0;
  // Makes the window visible; the controls present the whole framebuffer at
  // once, and a platform may report Exposed events besides.
  virtual void Show() = 0;
  // Shows the framebuffer's pixels in Area, clipped to the framebuffer; an
  // empty area shows nothing. See The framebuffer and Present above.
  virtual void Present(const TRect& Area) = 0;
  // Whether the controls need a MouseLeave when the pointer leaves the client
  // area (the control under it looks hot); said after each mouse event. A
  // widget set whose platform watches for the leave at a cost (wine polls the
  // pointer 30 times a second) watches only while it is wanted, and while it
  // is not, MouseLeave may not come.
  virtual void WantMouseLeave(bool /*Wanted*/) {}
  // Object (the root or a descendant) changed as Change says (see Accessibility).
  virtual void AccessibleChanged(TAccessible& /*Object*/, TAccessibleChange /*Change*/) {}
};

// The application's timers as a widget set may run them itself (see Time).
class TTimerRunner {
 public:
  virtual ~TTimerRunner() = default;
  // The deadline of the next due timer; none when no timer is armed or while a
  // modal form runs (its loop ticks no timers).
  virtual std::optional<TMonoTime> NextDeadline() const = 0;
  // Runs every timer due at the widget set's Now() once, and presents what
  // they drew; nothing when none is due.
  virtual void RunDueTimers() = 0;
};

// The application installs its widget set as the graphics layer's platform,
// so the widget set also decides whether an off-screen image may draw.
class TWidgetSet : public TGraphicsPlatform {
 public:
  // Throws std::invalid_argument for a size outside the rule (see Sizes).
  virtual std::unique_ptr<TNativeWindow> NewWindow(const TWindowParams& Params,
                                                      TWindowEventSink& Sink) = 0;
  // The platform's scarce resources, each granted by default; false refuses
  // it and the caller raises the platform's error. A control asks for a
  // drawing context over Window at its first drawing in each dispatch; a timer
  // asks for a system timer each time it is armed.
  virtual bool GrantWindowContext(TNativeWindow& /*Window*/) { return true; }
  virtual bool GrantTimer() { return true; }
  virtual TMonoTime Now() = 0;
  // Delivers pending events to their windows' sinks; if there are none, sleeps
  // until one arrives or Deadline passes (no deadline: until an event arrives).
  // A sink may run a nested loop that calls WaitEvents again.
  virtual void WaitEvents(std::optional<TMonoTime> Deadline) = 0;

  // The application installs itself here; null until then.
  void SetTimerRunner(TTimerRunner* Runner) { InstalledRunner = Runner; }
  TTimerRunner* TimerRunner() const { return InstalledRunner; }

 private:
  TTimerRunner* InstalledRunner = nullptr;
};
