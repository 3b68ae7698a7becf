/*
 * Drives one toplevel window on a Wayland compositor, from creating its surface to copying frames
 * into shared buffers. The constructor builds the window either through libdecor or directly on
 * xdg-shell, and Show then waits for the first configure. A configure does not refit the
 * framebuffer itself: a new size is posted as a Resize event, and Deliver refits the memory before
 * the sink hears of it. Present copies changed pixels into a buffer the compositor does not hold,
 * or keeps the area in Waiting until a configure or a buffer release calls it again.
 */
#include "WaylandWindow.h"

#include "WaylandDecor.h"

#include <algorithm>
#include <cstring>
#include <ctime>

// Ctx is declared before C, so it is already set when C is bound to what it points at. The shared
// pointer keeps the context alive until the destructor has run.
TWaylandWindow::TWaylandWindow(std::shared_ptr<TWaylandContext> Context, const TWindowParams& Params,
                               TWindowEventSink& Sink)
    : Ctx(std::move(Context)),
      C(*Ctx),
      Sink(Sink),
      WindowId(C.NextWindowId++),
      Background(ColorToPixel(Params.Color)),
      Sizeable(Params.Sizeable),
      Accessible(Params.Accessible) {
  // Static, because libwayland keeps the pointer to a listener table and not a copy of it.
  static const xdg_surface_listener SurfaceListener = {Configure};
  static const xdg_toplevel_listener ToplevelListener = {
      ToplevelConfigure, Close,
      [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},  // bounds: a hint for the first size
      [](void*, xdg_toplevel*, wl_array*) {},                    // what the compositor's menus offer
  };
  std::int32_t Width = Params.ClientWidth, Height = Params.ClientHeight;
  // Must come before the allocation: the frame memory and the size limits use the values as this
  // call leaves them.
  C.FitToScreen(Width, Height);
  FrameMemory.assign(std::size_t(Width) * std::size_t(Height), Background);
  Frame = {FrameMemory.data(), Width, Height, Width};

  WlSurface = wl_compositor_create_surface(C.Compositor);
  if (C.DecorContext) {
    // Zero-filled before its callbacks are set, so the members not named here are null. One table
    // serves all windows, since each passes itself as Data.
    static libdecor_frame_interface FrameListener = [] {
      libdecor_frame_interface I{};
      I.configure = DecorConfigure;
      I.close = [](libdecor_frame*, void* Data) { Close(Data, nullptr); };
      I.commit = [](libdecor_frame*, void* Data) { wl_surface_commit(static_cast<TWaylandWindow*>(Data)->WlSurface); };
      I.dismiss_popup = [](libdecor_frame*, const char*, void*) {};
      return I;
    }();
    DecorFrame = Decor.Decorate(C.DecorContext, WlSurface, &FrameListener, this);
    Decor.FrameSetTitle(DecorFrame, Params.Caption.c_str());
    Decor.FrameSetAppId(DecorFrame, C.AppId.c_str());
    if (Params.Owner)
      if (libdecor_frame* Parent = static_cast<TWaylandWindow*>(Params.Owner)->Decorated())
        Decor.FrameSetParent(DecorFrame, Parent);
    if (!Sizeable) Decor.FrameUnsetCapabilities(DecorFrame, LIBDECOR_ACTION_RESIZE);
  } else {
    XdgSurface = xdg_wm_base_get_xdg_surface(C.WmBase, WlSurface);
    xdg_surface_add_listener(XdgSurface, &SurfaceListener, this);
    XdgToplevel = xdg_surface_get_toplevel(XdgSurface);
    xdg_toplevel_add_listener(XdgToplevel, &ToplevelListener, this);
    xdg_toplevel_set_title(XdgToplevel, Params.Caption.c_str());
    xdg_toplevel_set_app_id(XdgToplevel, C.AppId.c_str());
    if (Params.Owner)
      if (xdg_toplevel* Parent = static_cast<TWaylandWindow*>(Params.Owner)->Toplevel())
        xdg_toplevel_set_parent(XdgToplevel, Parent);
    // An optional protocol: where the compositor does not offer it, Decoration stays null and the
    // destructor skips it.
    if (C.Decorations) {
      Decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(C.Decorations, XdgToplevel);
      zxdg_toplevel_decoration_v1_set_mode(Decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
  }
  // Placement is the compositor's alone: Left, Top and CenterOnOwner cannot be passed on.
  LimitSize(Width, Height);
  C.Windows.push_back(this);
}

// The context's references to this window go first. The protocols then fix the order: decoration
// before toplevel, toplevel before xdg surface, and the wl_surface only after its role objects.
TWaylandWindow::~TWaylandWindow() {
  C.Atspi.Gone(*this);
  std::erase(C.Windows, this);
  if (C.PointerWindow == this) C.PointerWindow = nullptr;
  if (C.KeyboardWindow == this) C.KeyboardWindow = nullptr;
  if (Decoration) zxdg_toplevel_decoration_v1_destroy(Decoration);
  if (XdgToplevel) xdg_toplevel_destroy(XdgToplevel);
  if (XdgSurface) xdg_surface_destroy(XdgSurface);
  if (DecorFrame) Decor.FrameUnref(DecorFrame);
  Buffers.clear();
  wl_surface_destroy(WlSurface);
  // Destroy requests only sit in the client's queue until a flush, so without this the window
  // could stay visible while the loop is idle.
  wl_display_flush(C.Display);
}

void TWaylandWindow::Show() {
  if (IsConfigured) return;
  if (DecorFrame)
    Decor.FrameMap(DecorFrame);
  else
    wl_surface_commit(WlSurface);  // with no buffer: asks for the first configure
  // Configured sets the flag while this waits, so on return buffers may be attached.
  C.AwaitWithinStartupBound([this] { return IsConfigured; }, "configure the window");
}

// Ends a configure sequence: ToplevelConfigure has stored the size by now. The acknowledgement
// must precede the commit that Configured may make.
void TWaylandWindow::Configure(void* Data, xdg_surface*, std::uint32_t Serial) {
  auto* W = static_cast<TWaylandWindow*>(Data);
  xdg_surface_ack_configure(W->XdgSurface, Serial);
  W->Configured(Serial, W->AskedWidth, W->AskedHeight);
}

void TWaylandWindow::DecorConfigure(libdecor_frame* Frame, libdecor_configuration* Configuration, void* Data) {
  auto* W = static_cast<TWaylandWindow*>(Data);
  int Width = 0, Height = 0;  // 0: ours to choose
  if (!Decor.ConfigurationGetContentSize(Configuration, Frame, &Width, &Height)) Width = Height = 0;
  // The libdecor state needs a real size even when none was asked: 0 by 0 with a framebuffer of
  // 800 by 600 gives 800 by 600. Configured still gets the zeros, so it posts no Resize for them.
  std::int32_t StateWidth = Width > 0 && Height > 0 ? Width : W->Frame.Width;
  std::int32_t StateHeight = Width > 0 && Height > 0 ? Height : W->Frame.Height;
  W->C.FitToScreen(StateWidth, StateHeight);
  libdecor_state* State = Decor.StateNew(StateWidth, StateHeight);
  Decor.FrameCommit(Frame, State, Configuration);  // acknowledges the configure
  Decor.StateFree(State);
  W->Configured(0, Width, Height);
}

// A configure acknowledged: the compositor's size (0: ours to choose) becomes
// a Resize, and the state is committed.
void TWaylandWindow::Configured(std::uint32_t, std::int32_t Width, std::int32_t Height) {
  const bool First = !IsConfigured;
  IsConfigured = true;
  if (Width > 0 && Height > 0) C.FitToScreen(Width, Height);
  // With a framebuffer of 800 by 600, a configure for 1024 by 768 posts a Resize, while one for
  // 800 by 600 only needs a commit. The first configure needs none here, as the first present
  // brings it.
  if (Width > 0 && Height > 0 && (Width != Frame.Width || Height != Frame.Height)) {
    TWindowEvent E;  // the present that follows it commits the new state
    E.Kind = TWindowEvent::TKind::Resize;
    E.Width = Width;
    E.Height = Height;
    C.Post(*this, E);
  } else if (!First) {
    // The compositor applies what it configured at the next commit, and may
    // hold its other changes back until then.
    wl_surface_commit(WlSurface);
  }
  // Anything presented before the first configure had no buffer to go to and was kept in Waiting.
  if (First && !Waiting.IsEmpty()) Present(Waiting);
}

// A fixed window of 400 by 300 sends that size as both minimum and maximum; a sizeable one sends 1
// by 1 and 0 by 0.
void TWaylandWindow::LimitSize(std::int32_t Width, std::int32_t Height) {
  const std::int32_t MinWidth = Sizeable ? 1 : Width, MinHeight = Sizeable ? 1 : Height;
  const std::int32_t MaxWidth = Sizeable ? 0 : Width, MaxHeight = Sizeable ? 0 : Height;  // 0: no limit
  if (DecorFrame) {
    Decor.FrameSetMinContentSize(DecorFrame, MinWidth, MinHeight);
    Decor.FrameSetMaxContentSize(DecorFrame, MaxWidth, MaxHeight);
  } else {
    xdg_toplevel_set_min_size(XdgToplevel, MinWidth, MinHeight);
    xdg_toplevel_set_max_size(XdgToplevel, MaxWidth, MaxHeight);
  }
}

void TWaylandWindow::ToplevelConfigure(void* Data, xdg_toplevel*, std::int32_t Width, std::int32_t Height,
                                       wl_array*) {
  auto* W = static_cast<TWaylandWindow*>(Data);
  W->AskedWidth = Width;
  W->AskedHeight = Height;
}

void TWaylandWindow::Close(void* Data, xdg_toplevel*) {
  auto* W = static_cast<TWaylandWindow*>(Data);
  TWindowEvent E;
  E.Kind = TWindowEvent::TKind::CloseRequest;
  W->C.Post(*W, E);
}

// FreeBuffer installs this on each buffer it makes, to retry a present that found both of them
// held.
void TWaylandWindow::BufferReleased(void* Data) {
  auto* W = static_cast<TWaylandWindow*>(Data);
  if (!W->Waiting.IsEmpty()) W->Present(W->Waiting);
}

TWaylandBuffer* TWaylandWindow::FreeBuffer() {
  for (const auto& B : Buffers)
    if (!B->Held()) return B.get();
  if (Buffers.size() == 2) return nullptr;  // both held: the present waits for a release
  Buffers.push_back(std::make_unique<TWaylandBuffer>(C, Frame.Width, Frame.Height));
  TWaylandBuffer& B = *Buffers.back();
  // A new buffer holds none of the frame yet, so its first present must copy all of it.
  B.Stale = Frame.Bounds();
  B.Released = BufferReleased;
  B.ReleasedData = this;
  return &B;
}

void TWaylandWindow::Present(const TRect& Area) {
  // Configured and BufferReleased pass Waiting itself as Area, so Area must not be read once
  // Waiting has been changed below.
  const TRect Asked = Frame.Clip(Area.Left, Area.Top, Area.Right, Area.Bottom);
  const TRect Shown = UnionRect(Waiting, Asked);
  if (Shown.IsEmpty()) return;
  TWaylandBuffer* B = IsConfigured ? FreeBuffer() : nullptr;
  if (!B) {
    Waiting = Shown;
    return;
  }
  Waiting = {};
  // The buffer also lacks what went into the other one. If that was (0,0)-(10,10) and
  // (20,0)-(30,10) is shown now, the rectangle around both, (0,0)-(30,10), is copied, but only the
  // new part is damaged.
  const TRect Copy = UnionRect(B->Stale, Shown);
  const TPixelSurface& To = B->Pixels();
  const std::size_t RowBytes = std::size_t(Copy.Width()) * sizeof(TPixel);
  for (std::int32_t Y = Copy.Top; Y < Copy.Bottom; ++Y)
    std::memcpy(To.Row(Y) + Copy.Left, Frame.Row(Y) + Copy.Left, RowBytes);
  B->Stale = {};
  for (const auto& Other : Buffers)
    if (Other.get() != B) Other->Stale = UnionRect(Other->Stale, Shown);
  wl_surface_attach(WlSurface, B->Handle(), 0, 0);
  wl_surface_damage_buffer(WlSurface, Shown.Left, Shown.Top, std::int32_t(Shown.Width()), std::int32_t(Shown.Height()));
  wl_surface_commit(WlSurface);
  B->HandOver();
  if (!FrameCommitted) {
    FrameCommitted = true;
    C.Atspi.Shown(*this);
  }
}

// Keeps the top-left part both sizes share: going from 800 by 600 to 1000 by 500 keeps 800 by 500
// pixels and fills the 200 new columns with Background.
void TWaylandWindow::Resize(std::int32_t Width, std::int32_t Height) {
  std::vector<TPixel> Memory(std::size_t(Width) * std::size_t(Height), Background);
  const std::int32_t KeptWidth = std::min(Width, Frame.Width), KeptHeight = std::min(Height, Frame.Height);
  for (std::int32_t Y = 0; Y < KeptHeight; ++Y)
    std::memcpy(Memory.data() + std::size_t(Y) * std::size_t(Width), Frame.Row(Y),
                std::size_t(KeptWidth) * sizeof(TPixel));
  FrameMemory = std::move(Memory);
  Frame = {FrameMemory.data(), Width, Height, Width};
  Buffers.clear();  // of the old size; the compositor keeps what it shows from them
  Waiting = {};
  // A fixed window's limits equal its size, so they have to move with it.
  if (!Sizeable) LimitSize(Width, Height);
}

void TWaylandWindow::Deliver(const TWindowEvent& Event) {
  if (Event.Kind != TWindowEvent::TKind::Resize) {
    Sink.WindowEvent(Event);  // may destroy this window: nothing may follow
    return;
  }
  // The configure behind this event was acknowledged without a commit, so one is still owed
  // although the size already fits.
  if (Event.Width == Frame.Width && Event.Height == Frame.Height) {  // sized back before it was delivered
    wl_surface_commit(WlSurface);
    return;
  }
  const bool Gains = Event.Width > Frame.Width || Event.Height > Frame.Height;
  Resize(Event.Width, Event.Height);
  // A window that gains no pixels has nothing repainted, yet the compositor
  // shows the old, larger buffer until one of the new size is committed.
  if (!Gains) Present(Frame.Bounds());
  // Told only now, so that whatever the sink draws goes into memory of the new size.
  Sink.WindowEvent(Event);
}
