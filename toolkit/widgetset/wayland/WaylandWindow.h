#pragma once
// A toplevel surface showing a framebuffer: the framebuffer is the controls'
// own memory, and each present copies what changed into a wl_shm buffer the
// compositor does not hold (a second one is made only when the compositor
// keeps the first until the next commit), attaches it, damages exactly the
// presented area and commits once.

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "WaylandBuffer.h"
#include "WaylandContext.h"
#include "toolkit/widgetset/KeyRule.h"
#include "toolkit/widgetset/WidgetSet.h"

struct libdecor_frame;
struct libdecor_configuration;

class TWaylandWindow final : public TNativeWindow, public TAtspiWindow {
 public:
  TWaylandWindow(std::shared_ptr<TWaylandContext> Context, const TWindowParams& Params, TWindowEventSink& Sink);
  ~TWaylandWindow() override;
  TWaylandWindow(const TWaylandWindow&) = delete;
  TWaylandWindow& operator=(const TWaylandWindow&) = delete;

  const TPixelSurface& Framebuffer() override { return Frame; }
  void Show() override;
  void Present(const TRect& Area) override;
  void AccessibleChanged(TAccessible& Object, TAccessibleChange Change) override {
    C.Atspi.Changed(*this, Object, Change);
  }

  TAccessible* AccessibleRoot() override { return Accessible; }
  // Wayland tells a client nothing of where its surface is on the screen:
  // screen coordinates are the window's own.
  TPoint ClientOrigin() override { return {0, 0}; }
  void DeliverRequest(const TWindowEvent& Event) override { Sink.WindowEvent(Event); }

  std::uint64_t Id() const { return WindowId; }
  wl_surface* Surface() const { return WlSurface; }
  xdg_toplevel* Toplevel() const { return XdgToplevel; }
  libdecor_frame* Decorated() const { return DecorFrame; }
  TKeyRule<WaylandKeyCodes> Keys() { return {C.KeysHeld, KeysDown}; }
  // Delivers an event taken from the queue: a Resize first fits the framebuffer.
  void Deliver(const TWindowEvent& Event);

 private:
  static void Configure(void* Data, xdg_surface*, std::uint32_t Serial);
  static void ToplevelConfigure(void* Data, xdg_toplevel*, std::int32_t Width, std::int32_t Height, wl_array*);
  static void Close(void* Data, xdg_toplevel*);
  static void BufferReleased(void* Data);
  static void DecorConfigure(libdecor_frame*, libdecor_configuration* Configuration, void* Data);
  void Configured(std::uint32_t Serial, std::int32_t Width, std::int32_t Height);
  void LimitSize(std::int32_t Width, std::int32_t Height);
  void Resize(std::int32_t Width, std::int32_t Height);
  TWaylandBuffer* FreeBuffer();

  std::shared_ptr<TWaylandContext> Ctx;
  TWaylandContext& C;
  TWindowEventSink& Sink;
  std::uint64_t WindowId;
  TPixel Background;
  bool Sizeable;
  wl_surface* WlSurface = nullptr;
  xdg_surface* XdgSurface = nullptr;
  xdg_toplevel* XdgToplevel = nullptr;
  zxdg_toplevel_decoration_v1* Decoration = nullptr;
  libdecor_frame* DecorFrame = nullptr;  // with libdecor, which then holds the xdg surface and toplevel
  bool IsConfigured = false;             // the first configure came: buffers may be attached
  bool FrameCommitted = false;           // the first buffer went with a commit: the window is shown
  TAccessible* Accessible;
  std::int32_t AskedWidth = 0, AskedHeight = 0;  // by the last toplevel configure (0: ours to choose)
  TRect Waiting;                         // presented while no buffer could take it
  std::vector<TPixel> FrameMemory;
  TPixelSurface Frame;
  std::vector<std::unique_ptr<TWaylandBuffer>> Buffers;  // of the framebuffer's size
  std::bitset<WaylandKeyCodes> KeysDown;  // pressed here since the focus came
};
