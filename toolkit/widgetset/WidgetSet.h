#pragma once
// The narrow interface between the controls and a window system. The controls
// own all pixels (a framebuffer per window); a widget set only shows them and
// reports input. Chosen at run time: X11 for the program, headless for tests.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/graphics/GraphicsTypes.h"
#include "toolkit/graphics/PixelSurface.h"

// Monotonic time since an arbitrary epoch of the widget set's clock.
using TMonoTime = std::chrono::nanoseconds;

enum class TKey { Space, Return, Escape, Tab, Left, Right, Other };
enum class TMouseButton { Left, Middle, Right };

struct TWindowEvent {
  enum class TKind {
    Expose,        // Area lost its pixels: the window fills it and presents
    Resize,        // the framebuffer is now Width x Height: the client area, cut to at
                   // most the screen's size (beyond, the window shows its colour)
    MouseDown,     // Button at (X, Y), client coordinates
    MouseUp,
    MouseMove,
    MouseLeave,    // the pointer left the client area
    KeyDown,       // Key went down: never a repeat, nor a key held since before the window got the focus
    KeyUp,         // ... and up again, while the window kept the focus
    FocusIn,       // the window got the keyboard focus
    FocusOut,
    CloseRequest,  // the user asked to close the window
  };
  TKind Kind = TKind::Expose;
  TRect Area;
  std::int32_t X = 0, Y = 0;
  std::int32_t Width = 0, Height = 0;
  TMouseButton Button = TMouseButton::Left;
  TKey Key = TKey::Other;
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
  std::int32_t Left = 0, Top = 0;  // outer frame's top-left corner on the screen
  std::int32_t ClientWidth = 0, ClientHeight = 0;
  std::string Caption;
  TColor Color = clBtnFace;        // background shown before our pixels arrive
  bool Sizeable = true;
  bool CenterOnOwner = false;      // dialogs open centred over Owner
  TNativeWindow* Owner = nullptr;  // transient-for window of a dialog
  std::vector<TIconImage> Icon;    // every size the application icon carries
};

class TNativeWindow {
 public:
  virtual ~TNativeWindow() = default;
  // The client area's pixels; valid until the next Resize event is delivered.
  virtual const TPixelSurface& Framebuffer() = 0;
  virtual void Show() = 0;
  // Shows the framebuffer's pixels in Area (clipped to the client area).
  virtual void Present(const TRect& Area) = 0;
};

class TWidgetSet {
 public:
  virtual ~TWidgetSet() = default;
  virtual std::unique_ptr<TNativeWindow> CreateWindow(const TWindowParams& Params,
                                                      TWindowEventSink& Sink) = 0;
  virtual TMonoTime Now() = 0;
  // Delivers pending events to their windows' sinks; if there are none, sleeps
  // until one arrives or Deadline passes (no deadline: until an event arrives).
  virtual void WaitEvents(std::optional<TMonoTime> Deadline) = 0;
};
