#include "X11Window.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "X11EventTranslation.h"
#include "X11StartupWatch.h"

namespace {

constexpr long EventMask = ExposureMask | StructureNotifyMask | ButtonPressMask |
                           ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                           LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                           KeymapStateMask;

int ClampCoordinate(std::int64_t V) { return int(std::clamp<std::int64_t>(V, SHRT_MIN, SHRT_MAX)); }

// The Latin-1 text WM_NAME carries: UTF-8 sequences beyond Latin-1 become '?'.
std::string ToLatin1(const std::string& Utf8) {
  std::string Out;
  for (std::size_t I = 0; I < Utf8.size();) {
    const unsigned char B = static_cast<unsigned char>(Utf8[I++]);
    if (B < 0x80) {
      Out += char(B);
      continue;
    }
    if ((B == 0xC2 || B == 0xC3) && I < Utf8.size() && (Utf8[I] & 0xC0) == 0x80) {
      Out += char(((B & 0x03) << 6) | (Utf8[I++] & 0x3F));
      continue;
    }
    while (I < Utf8.size() && (Utf8[I] & 0xC0) == 0x80) ++I;
    Out += '?';
  }
  return Out;
}

void SetText(Display* D, Window W, Atom Property, Atom Type, const std::string& Text) {
  XChangeProperty(D, W, Property, Type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Text.data()), int(Text.size()));
}

}  // namespace

TX11Window::TX11Window(std::shared_ptr<TX11Context> Context, std::shared_ptr<TX11Presenter> Presenter,
                       const TWindowParams& Params, TWindowEventSink& Sink)
    : Ctx(std::move(Context)),
      C(*Ctx),
      Presents(std::move(Presenter)),
      Sink(Sink),
      Background(ColorToPixel(Params.Color)),
      Left(Params.Left),
      Top(Params.Top),
      Sizeable(Params.Sizeable),
      CenterOnOwner(Params.CenterOnOwner),
      Accessible(Params.Accessible),
      Buffer(C, *Presents, Params.ClientWidth, Params.ClientHeight, Background) {
  if (auto* O = dynamic_cast<TX11Window*>(Params.Owner)) Owner = O->Win;
  XSetWindowAttributes A{};
  A.background_pixel = C.VisualPixel(Background);
  A.border_pixel = 0;
  A.colormap = C.Cmap;
  A.bit_gravity = NorthWestGravity;  // a resize keeps what is shown and exposes only new parts
  A.event_mask = EventMask;
  const TPixelSurface& S = Buffer.Surface();
  Win = XCreateWindow(C.Dpy, C.Root, ClampCoordinate(Left), ClampCoordinate(Top),
                      unsigned(S.Width), unsigned(S.Height), 0, C.Depth, InputOutput, C.Vis,
                      CWBackPixel | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask, &A);
  XGCValues G{};
  G.graphics_exposures = False;
  Gc = XCreateGC(C.Dpy, Win, GCGraphicsExposures, &G);
  SetProperties(Params);
  C.Windows.push_back(this);
  XFlush(C.Dpy);
}

TX11Window::~TX11Window() {
  C.Atspi.Gone(*this);
  C.Windows.erase(std::find(C.Windows.begin(), C.Windows.end(), this));
  XFreeGC(C.Dpy, Gc);
  if (!Gone) XDestroyWindow(C.Dpy, Win);
  XFlush(C.Dpy);
}

void TX11Window::SetProperties(const TWindowParams& Params) {
  const TX11Atoms& A = C.Atoms;
  const std::string Latin1 = ToLatin1(Params.Caption);
  SetText(C.Dpy, Win, XA_WM_NAME, XA_STRING, Latin1);
  SetText(C.Dpy, Win, XA_WM_ICON_NAME, XA_STRING, Latin1);
  SetText(C.Dpy, Win, A.NetWmName, A.Utf8String, Params.Caption);
  SetText(C.Dpy, Win, A.NetWmIconName, A.Utf8String, Params.Caption);

  XClassHint ClassHint{C.Instance.data(), C.Class.data()};
  XSetClassHint(C.Dpy, Win, &ClassHint);

  char Host[256] = {};
  if (gethostname(Host, sizeof Host - 1) == 0) {
    char* List[] = {Host};
    XTextProperty Machine{};
    if (XStringListToTextProperty(List, 1, &Machine)) {
      XSetWMClientMachine(C.Dpy, Win, &Machine);
      XFree(Machine.value);
    }
    const long Pid = long(getpid());  // a format-32 property is an array of long
    XChangeProperty(C.Dpy, Win, A.NetWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Pid), 1);
  }

  Atom Protocols[] = {A.WmDeleteWindow, A.NetWmPing};
  XSetWMProtocols(C.Dpy, Win, Protocols, 2);

  XWMHints Hints{};
  Hints.flags = InputHint | StateHint;
  Hints.input = True;
  Hints.initial_state = NormalState;
  XSetWMHints(C.Dpy, Win, &Hints);

  if (Owner) XSetTransientForHint(C.Dpy, Win, Owner);
  const Atom Type = Owner ? A.NetWmWindowTypeDialog : A.NetWmWindowTypeNormal;
  XChangeProperty(C.Dpy, Win, A.NetWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&Type), 1);

  SetSizeHints(Left, Top);
  SetIcon(Params);
}

// _NET_WM_ICON holds width, height and the ARGB pixels of each image in turn.
// The runs are expanded a piece at a time and each piece is appended to the
// property, so the whole icon is never held in memory at once.
void TX11Window::SetIcon(const TWindowParams& Params) {
  constexpr std::size_t Piece = 16384;  // longs per request: 128 KB
  std::vector<long> Data;
  int Mode = PropModeReplace;
  auto Send = [&] {
    XChangeProperty(C.Dpy, Win, C.Atoms.NetWmIcon, XA_CARDINAL, 32, Mode,
                    reinterpret_cast<const unsigned char*>(Data.data()), int(Data.size()));
    Mode = PropModeAppend;
    Data.clear();
  };
  auto Put = [&](long V) {
    if (Data.empty()) Data.reserve(Piece);
    Data.push_back(V);
    if (Data.size() == Piece) Send();
  };
  for (const TIconImage& I : Params.Icon) {
    if (I.Size <= 0 || I.Size > 1024 || !I.Runs) continue;
    Put(I.Size);
    Put(I.Size);
    std::size_t Left = std::size_t(I.Size) * std::size_t(I.Size);
    for (const TIconRun* R = I.Runs; Left > 0; ++R)
      for (std::size_t N = std::min<std::size_t>(R->Count, Left); N > 0; --N, --Left) Put(long(R->Pixel));
  }
  if (!Data.empty()) Send();
}

// With NorthWest gravity a window manager puts the frame's outer top-left
// corner at (X, Y).
void TX11Window::SetSizeHints(std::int32_t X, std::int32_t Y) {
  const TPixelSurface& S = Buffer.Surface();
  XSizeHints H{};
  H.flags = USPosition | PPosition | PSize | PWinGravity;
  H.x = ClampCoordinate(X);
  H.y = ClampCoordinate(Y);
  H.width = S.Width;
  H.height = S.Height;
  H.win_gravity = NorthWestGravity;
  if (!Sizeable) {
    H.flags |= PMinSize | PMaxSize;
    H.min_width = H.max_width = S.Width;
    H.min_height = H.max_height = S.Height;
  }
  XSetWMNormalHints(C.Dpy, Win, &H);
}

// Centres the frame over the owner's frame, assuming both carry the same
// decoration (_NET_FRAME_EXTENTS of the owner, none without a window manager).
void TX11Window::Show() {
  TX11StartupWatch::TStretch Waiting(C.Startup.get());
  if (CenterOnOwner && Owner) {
    XWindowAttributes OwnerAttr{};
    int OwnerX = 0, OwnerY = 0;
    Window Child = 0;
    if (XGetWindowAttributes(C.Dpy, Owner, &OwnerAttr) &&
        XTranslateCoordinates(C.Dpy, Owner, C.Root, 0, 0, &OwnerX, &OwnerY, &Child)) {
      long ExtLeft = 0, ExtTop = 0;
      Atom Type = 0;
      int Format = 0;
      unsigned long Count = 0, After = 0;
      unsigned char* Data = nullptr;
      if (XGetWindowProperty(C.Dpy, Owner, C.Atoms.NetFrameExtents, 0, 4, False, XA_CARDINAL,
                             &Type, &Format, &Count, &After, &Data) == Success &&
          Data && Format == 32 && Count == 4) {
        const long* E = reinterpret_cast<const long*>(Data);
        ExtLeft = E[0];
        ExtTop = E[2];
      }
      if (Data) XFree(Data);
      const TPixelSurface& S = Buffer.Surface();
      Left = std::int32_t(std::max<std::int64_t>(0, OwnerX - ExtLeft + (OwnerAttr.width - S.Width) / 2));
      Top = std::int32_t(std::max<std::int64_t>(0, OwnerY - ExtTop + (OwnerAttr.height - S.Height) / 2));
      XMoveWindow(C.Dpy, Win, ClampCoordinate(Left), ClampCoordinate(Top));
      SetSizeHints(Left, Top);
    }
  }
  XMapWindow(C.Dpy, Win);
  XFlush(C.Dpy);
  C.Atspi.Shown(*this);
  if (C.Startup) {
    XSync(C.Dpy, False);  // the server has taken the first map request: the start-up is over
    Waiting.End();
    C.Startup.reset();
  }
}

void TX11Window::AccessibleChanged(TAccessible& Object, TAccessibleChange Change) {
  C.Atspi.Changed(*this, Object, Change);
}

// Asked only by assistive technology, so a round trip is no cost to the loop.
TPoint TX11Window::ClientOrigin() {
  int X = Left, Y = Top;
  Window Child = 0;
  if (!Gone) XTranslateCoordinates(C.Dpy, Win, C.Root, 0, 0, &X, &Y, &Child);
  return {X, Y};
}

void TX11Window::Present(const TRect& Area) {
  if (!Gone) Buffer.Present(Win, Gc, Area);
}

void TX11Window::ReplyToPing(const XClientMessageEvent& E) {
  XEvent Reply{};
  Reply.xclient = E;
  Reply.xclient.window = C.Root;
  XSendEvent(C.Dpy, C.Root, False, SubstructureNotifyMask | SubstructureRedirectMask, &Reply);
  XFlush(C.Dpy);
}

// Only where detectable auto-repeat was not granted: the server then sends each
// repeat as a release and a press with the same time stamp, back to back. With
// it, such a pair is two fast taps.
bool TX11Window::IsAutoRepeatRelease(const XKeyEvent& E) {
  if (XEventsQueued(C.Dpy, QueuedAfterReading) == 0) return false;
  XEvent Next;
  XPeekEvent(C.Dpy, &Next);
  if (Next.type != KeyPress || Next.xkey.window != E.window || Next.xkey.keycode != E.keycode ||
      Next.xkey.time != E.time)
    return false;
  XNextEvent(C.Dpy, &Next);
  return true;
}

// The next queued event, if any, moves the pointer in this window again.
bool TX11Window::LaterMotionQueued() {
  if (XEventsQueued(C.Dpy, QueuedAlready) == 0) return false;
  XEvent Next;
  XPeekEvent(C.Dpy, &Next);
  return Next.type == MotionNotify && Next.xmotion.window == Win;
}

// The handler may draw, so no image may still be in the server's hands.
bool TX11Window::Deliver(const TWindowEvent& Event) {
  Presents->Settle();
  Sink.WindowEvent(Event);  // may destroy this window: nothing may follow
  return true;
}

// Looks up what the translation needs for this event's type, and carries out
// what it decides.
bool TX11Window::HandleEvent(XEvent& E) {
  TX11QueueFacts Facts;
  if (E.type == MotionNotify) Facts.LaterMotionQueued = LaterMotionQueued();
  if (E.type == KeyRelease && !C.DetectableAutoRepeat) Facts.AutoRepeatRelease = IsAutoRepeatRelease(E.xkey);
  if (E.type == KeyPress || E.type == KeyRelease) Facts.Sym = XLookupKeysym(&E.xkey, 0);
  const TX11Translation T = TranslateX11Event(E, Win, C.Atoms, {C.KeysHeld, KeysDown}, Facts);
  using TAction = TX11Translation::TAction;
  switch (T.Action) {
    case TAction::Ignore:
      return false;
    case TAction::Deliver:
      return Deliver(T.Event);
    case TAction::ReplyToPing:
      ReplyToPing(E.xclient);
      return false;
    case TAction::Destroyed:
      Gone = true;
      return Deliver(T.Event);
    case TAction::Resize:
      PendingResize = true;
      PendingWidth = T.Event.Width;
      PendingHeight = T.Event.Height;
      return false;
  }
  return false;
}

bool TX11Window::TakeResize() {
  if (!PendingResize) return false;
  PendingResize = false;
  std::int32_t Width = PendingWidth, Height = PendingHeight;
  C.FitToScreen(Width, Height);
  const TPixelSurface& S = Buffer.Surface();
  if (Width == S.Width && Height == S.Height) return false;
  Buffer.Resize(Width, Height, Background);
  TWindowEvent V;
  V.Kind = TWindowEvent::TKind::Resize;
  V.Width = Buffer.Surface().Width;
  V.Height = Buffer.Surface().Height;
  return Deliver(V);
}
