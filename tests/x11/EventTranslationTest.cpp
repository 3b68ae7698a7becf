// The X11 event translation on events made in memory: no server involved.
#include <gtest/gtest.h>

#include "toolkit/widgetset/x11/X11EventTranslation.h"

#include <X11/keysym.h>

namespace {

using TAction = TX11Translation::TAction;
using TKind = TWindowEvent::TKind;

// The id that every event made here carries and that Translate passes as the window being served.
// Nothing looks it up on a server, so a plain constant will do.
constexpr Window Win = 0x400001;

// Held and Down last from one Translate call to the next within a test, so the order of calls
// matters in the key tests. Each test gets a new fixture, with both sets empty.
class TTranslationTest : public ::testing::Test {
 protected:
  // With no server to intern the atoms, they get made-up values. These must differ from each other
  // and from 0, which Protocol takes to mean the default message type.
  TTranslationTest() {
    Atoms.WmProtocols = 300;
    Atoms.WmDeleteWindow = 301;
    Atoms.NetWmPing = 302;
  }
  // Translation writes to Held and Down as well as reading them: the key tests look at the bits
  // after the call. Facts stands for what a look at the event queue would have told, and by
  // default tells nothing.
  TX11Translation Translate(const XEvent& E, const TX11QueueFacts& Facts = {}) {
    return TranslateX11Event(E, Win, Atoms, {Held, Down}, Facts);
  }
  static XEvent Event(int Type) {
    XEvent E{};
    E.type = Type;
    E.xany.window = Win;
    return E;
  }
  static XEvent Button(int Type, unsigned Number, int X, int Y) {
    XEvent E = Event(Type);
    E.xbutton.button = Number;
    E.xbutton.x = X;
    E.xbutton.y = Y;
    return E;
  }
  static XEvent KeyEvent(int Type, unsigned Code) {
    XEvent E = Event(Type);
    E.xkey.keycode = Code;
    return E;
  }
  // The message type says that this is a window manager protocol message, and the first data item
  // says which one. Type 0 selects WmProtocols; another type or format makes a message that must
  // be ignored.
  XEvent Protocol(Atom Message, Atom Type = 0, int Format = 32) {
    XEvent E = Event(ClientMessage);
    E.xclient.message_type = Type ? Type : Atoms.WmProtocols;
    E.xclient.format = Format;
    E.xclient.data.l[0] = long(Message);
    return E;
  }

  TX11Atoms Atoms;
  std::bitset<256> Held, Down;
};

TEST_F(TTranslationTest, PointerAndWindowEventsBecomeWindowEventsInClientCoordinates) {
  XEvent Exposed = Event(Expose);
  Exposed.xexpose.x = 5, Exposed.xexpose.y = 6, Exposed.xexpose.width = 10, Exposed.xexpose.height = 20;
  TX11Translation T = Translate(Exposed);
  EXPECT_EQ(T.Action, TAction::Deliver);
  EXPECT_EQ(T.Event.Kind, TKind::Exposed);
  // The event gives a corner and a size, the area holds edges: 5 + 10 = 15 and 6 + 20 = 26.
  EXPECT_EQ(T.Event.Area, Rect(5, 6, 15, 26));

  const struct {
    unsigned Number;
    TMouseButton Button;
  } Buttons[] = {{Button1, TMouseButton::Left}, {Button2, TMouseButton::Middle}, {Button3, TMouseButton::Right}};
  for (const auto& B : Buttons)
    for (int Type : {ButtonPress, ButtonRelease}) {
      T = Translate(Button(Type, B.Number, 7, 9));
      EXPECT_EQ(T.Action, TAction::Deliver);
      EXPECT_EQ(T.Event.Kind, Type == ButtonPress ? TKind::MouseDown : TKind::MouseUp);
      EXPECT_EQ(T.Event.Button, B.Button);
      EXPECT_EQ(std::make_pair(T.Event.X, T.Event.Y), std::make_pair(7, 9));
    }
  EXPECT_EQ(Translate(Button(ButtonPress, Button4, 1, 1)).Action, TAction::Ignore) << "a wheel step";

  XEvent Motion = Event(MotionNotify);
  Motion.xmotion.x = 3, Motion.xmotion.y = 4;
  EXPECT_EQ(Translate(Motion).Event.Kind, TKind::MouseMove);
  TX11QueueFacts Stale;
  Stale.LaterMotionQueued = true;
  EXPECT_EQ(Translate(Motion, Stale).Action, TAction::Ignore) << "a later motion makes it stale";
  XEvent Enter = Event(EnterNotify);
  Enter.xcrossing.x = 8, Enter.xcrossing.y = 2;
  T = Translate(Enter);
  EXPECT_EQ(T.Event.Kind, TKind::MouseMove);
  EXPECT_EQ(std::make_pair(T.Event.X, T.Event.Y), std::make_pair(8, 2));
  EXPECT_EQ(Translate(Event(LeaveNotify)).Event.Kind, TKind::MouseLeave);
}

TEST_F(TTranslationTest, OnlyTheServersOwnSizeIsAResize) {
  XEvent Configure = Event(ConfigureNotify);
  // A height of 0 must come out as 1, while the width of 300 passes unchanged.
  Configure.xconfigure.width = 300, Configure.xconfigure.height = 0;
  TX11Translation T = Translate(Configure);
  EXPECT_EQ(T.Action, TAction::Resize);
  EXPECT_EQ(std::make_pair(T.Event.Width, T.Event.Height), std::make_pair(300, 1)) << "X has no empty windows";
  Configure.xconfigure.send_event = True;
  EXPECT_EQ(Translate(Configure).Action, TAction::Ignore) << "sent by another client";
}

// The steps build on each other: each press or release leaves key state that the next expectation
// relies on.
TEST_F(TTranslationTest, AKeyPressesOnceUntilReleasedAndOnlyWhereItWentDown) {
  TX11QueueFacts Return;
  Return.Sym = XK_Return;
  TX11Translation T = Translate(KeyEvent(KeyPress, 36), Return);
  EXPECT_EQ(T.Action, TAction::Deliver);
  EXPECT_EQ(T.Event.Kind, TKind::KeyDown);
  EXPECT_EQ(T.Event.Key, TKey::Return);
  EXPECT_EQ(Translate(KeyEvent(KeyPress, 36), Return).Action, TAction::Ignore) << "a repeat";
  TX11QueueFacts Repeat = Return;
  // The X server reports a key held down as release and press pairs. A release marked as half of
  // such a pair gives no KeyUp and leaves the key held.
  Repeat.AutoRepeatRelease = true;
  EXPECT_EQ(Translate(KeyEvent(KeyRelease, 36), Repeat).Action, TAction::Ignore);
  EXPECT_TRUE(Held[36]) << "half of a repeat releases nothing";
  T = Translate(KeyEvent(KeyRelease, 36), Return);
  EXPECT_EQ(T.Event.Kind, TKind::KeyUp);
  EXPECT_EQ(T.Event.Key, TKey::Return);
  EXPECT_FALSE(Held[36] || Down[36]);

  // Only Held is set, not Down, so the press counts as a repeat and the release has no KeyDown
  // here to match. The release must still clear Held, or the next real press would be ignored too.
  Held[50] = true;  // held since before the window got the focus
  EXPECT_EQ(Translate(KeyEvent(KeyPress, 50)).Action, TAction::Ignore);
  EXPECT_EQ(Translate(KeyEvent(KeyRelease, 50)).Action, TAction::Ignore);
  EXPECT_FALSE(Held[50]);

  Translate(KeyEvent(KeyPress, 40));
  XEvent Lost = Event(FocusOut);
  Lost.xfocus.mode = NotifyNormal;
  Lost.xfocus.detail = NotifyNonlinear;
  EXPECT_EQ(Translate(Lost).Event.Kind, TKind::FocusLost);
  EXPECT_EQ(Translate(KeyEvent(KeyRelease, 40)).Action, TAction::Ignore) << "the window lost the focus since";
}

TEST_F(TTranslationTest, GrabsAndPointerFocusAreNoFocusChanges) {
  for (int Type : {FocusIn, FocusOut}) {
    XEvent E = Event(Type);
    E.xfocus.mode = NotifyNormal;
    E.xfocus.detail = NotifyAncestor;
    EXPECT_EQ(Translate(E).Event.Kind, Type == FocusIn ? TKind::FocusGained : TKind::FocusLost);
    for (int Mode : {NotifyGrab, NotifyUngrab}) {
      E.xfocus.mode = Mode;
      EXPECT_EQ(Translate(E).Action, TAction::Ignore);
    }
    // Back to the normal mode, so that the detail alone causes the event to be ignored.
    E.xfocus.mode = NotifyNormal;
    E.xfocus.detail = NotifyPointer;
    EXPECT_EQ(Translate(E).Action, TAction::Ignore);
  }
}

TEST_F(TTranslationTest, TheWindowManagersMessagesAndAnotherClientsDestroy) {
  EXPECT_EQ(Translate(Protocol(Atoms.WmDeleteWindow)).Event.Kind, TKind::CloseRequest);
  EXPECT_EQ(Translate(Protocol(Atoms.NetWmPing)).Action, TAction::ReplyToPing);
  EXPECT_EQ(Translate(Protocol(999)).Action, TAction::Ignore);
  EXPECT_EQ(Translate(Protocol(Atoms.WmDeleteWindow, 888)).Action, TAction::Ignore) << "another message type";
  EXPECT_EQ(Translate(Protocol(Atoms.WmDeleteWindow, 0, 8)).Action, TAction::Ignore) << "another format";
  XEvent Destroyed = Event(DestroyNotify);
  // Event() filled the field for the window that receives the notice; the window that was
  // destroyed is a separate field of this event.
  Destroyed.xdestroywindow.window = Win;
  TX11Translation T = Translate(Destroyed);
  EXPECT_EQ(T.Action, TAction::Destroyed);
  EXPECT_EQ(T.Event.Kind, TKind::Destroyed);
  Destroyed.xdestroywindow.send_event = True;
  EXPECT_EQ(Translate(Destroyed).Action, TAction::Ignore) << "sent by another client";
  // Cleared again, so that the other window id is the only reason left to ignore the event.
  Destroyed.xdestroywindow.send_event = False;
  Destroyed.xdestroywindow.window = Win + 1;  // a child's
  EXPECT_EQ(Translate(Destroyed).Action, TAction::Ignore);
  EXPECT_EQ(Translate(Event(MapNotify)).Action, TAction::Ignore);
}

}  // namespace
