// X events as window events, decided from the event and the facts given.
#include "X11EventTranslation.h"

#include <algorithm>

#include "X11KeyMap.h"
#include "toolkit/widgetset/KeyRule.h"

// Makes no Xlib calls itself: what depends on the queue or the key symbol arrives in Facts. An
// event that is to be ignored returns T before its Action is set.
TX11Translation TranslateX11Event(const XEvent& E, Window Win, const TX11Atoms& Atoms, TX11Keys Keys,
                                  const TX11QueueFacts& Facts) {
  using TAction = TX11Translation::TAction;
  using TKind = TWindowEvent::TKind;
  TX11Translation T;
  TWindowEvent& V = T.Event;
  // Returns a copy of T, so a case must fill the fields of V before calling this.
  const auto Deliver = [&](TKind Kind) {
    V.Kind = Kind;
    T.Action = TAction::Deliver;
    return T;
  };
  switch (E.type) {
    case Expose:
      // Area holds edges, not a size: x 10 with width 30 gives 10 and 40.
      V.Area = {E.xexpose.x, E.xexpose.y, E.xexpose.x + E.xexpose.width, E.xexpose.y + E.xexpose.height};
      return Deliver(TKind::Exposed);
    case ConfigureNotify:
      // Any client may send one claiming any size: only the server's own count.
      if (E.xconfigure.send_event) return T;
      V.Kind = TKind::Resize;
      V.Width = std::max(E.xconfigure.width, 1);
      V.Height = std::max(E.xconfigure.height, 1);
      T.Action = TAction::Resize;
      return T;
    case ButtonPress:
    case ButtonRelease:
      // A break leaves only this inner switch and goes on to the coordinates, while default leaves
      // the function.
      switch (E.xbutton.button) {
        case Button1: V.Button = TMouseButton::Left; break;
        case Button2: V.Button = TMouseButton::Middle; break;
        case Button3: V.Button = TMouseButton::Right; break;
        default: return T;  // wheel steps
      }
      V.X = E.xbutton.x;
      V.Y = E.xbutton.y;
      return Deliver(E.type == ButtonPress ? TKind::MouseDown : TKind::MouseUp);
    case MotionNotify:
      if (Facts.LaterMotionQueued) return T;  // stale
      V.X = E.xmotion.x;
      V.Y = E.xmotion.y;
      return Deliver(TKind::MouseMove);
    // The pointer can enter without a MotionNotify, so the crossing's own position is delivered as
    // a move.
    case EnterNotify:
      V.X = E.xcrossing.x;
      V.Y = E.xcrossing.y;
      return Deliver(TKind::MouseMove);
    case LeaveNotify:
      return Deliver(TKind::MouseLeave);
    case KeyPress: {
      // The mask keeps the key code within the rule's 256 entries. A press the rule turns down
      // ends here, before the symbol is translated.
      if (!TKeyRule<256>{Keys.Held, Keys.Down}.Press(E.xkey.keycode & 0xFF)) return T;
      V.Key = KeyFromKeySym(Facts.Sym);
      return Deliver(TKind::KeyDown);
    }
    case KeyRelease: {
      // Tested before the rule is asked, so a release that is part of auto-repeat never reaches
      // the key state.
      if (Facts.AutoRepeatRelease) return T;
      if (!TKeyRule<256>{Keys.Held, Keys.Down}.Release(E.xkey.keycode & 0xFF)) return T;
      V.Key = KeyFromKeySym(Facts.Sym);
      return Deliver(TKind::KeyUp);
    }
    case FocusIn:
    case FocusOut:
      // Grabs by the window manager and pointer-root focus are not focus changes.
      if (E.xfocus.mode == NotifyGrab || E.xfocus.mode == NotifyUngrab || E.xfocus.detail == NotifyPointer) return T;
      // Runs after the grab filter above, so a passing grab does not reset the key state.
      if (E.type == FocusOut) TKeyRule<256>{Keys.Held, Keys.Down}.FocusLost();
      return Deliver(E.type == FocusIn ? TKind::FocusGained : TKind::FocusLost);
    case ClientMessage:
      // The data.l view is meaningful only for format 32, so this test must precede the reads
      // below.
      if (E.xclient.message_type != Atoms.WmProtocols || E.xclient.format != 32) return T;
      if (Atom(E.xclient.data.l[0]) == Atoms.NetWmPing) {
        T.Action = TAction::ReplyToPing;
        return T;
      }
      if (Atom(E.xclient.data.l[0]) != Atoms.WmDeleteWindow) return T;
      return Deliver(TKind::CloseRequest);
    case DestroyNotify:
      // One sent by another client proves nothing: the window is still there.
      if (E.xdestroywindow.send_event || E.xdestroywindow.window != Win) return T;
      V.Kind = TKind::Destroyed;
      T.Action = TAction::Destroyed;
      return T;
    default:
      return T;
  }
}
