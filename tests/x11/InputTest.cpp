// Input reaches the controls as window events: real mouse and keys through
// XTest (xdotool), window-manager messages, and auto-repeat filtered away.
#include "X11Fixture.h"  // first: gtest before Xlib

#include "harness/ChildProcess.h"

#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using TInputTest = TX11Test;
using TKind = TWindowEvent::TKind;

std::vector<TWindowEvent> OfKinds(const std::vector<TWindowEvent>& Events, std::initializer_list<TKind> Kinds) {
  std::vector<TWindowEvent> Out;
  for (const TWindowEvent& E : Events)
    if (std::find(Kinds.begin(), Kinds.end(), E.Kind) != Kinds.end()) Out.push_back(E);
  return Out;
}

TEST_F(TInputTest, MouseClickArrivesAsDownAndUpAtClientCoordinates) {
  if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TX11Window& W = OpenShown(Params(100, 80, 200, 100));
  const std::string Id = std::to_string(W.Handle());
  ASSERT_TRUE(RunXdotool({"mousemove", "--window", Id, "10", "20", "click", "1"}));
  ASSERT_TRUE(RunXdotool({"mousemove", "--window", Id, "150", "70", "click", "3"}));
  ASSERT_TRUE(PumpUntil([&] { return Sink.Count(TKind::MouseUp) == 2; }));
  std::vector<TWindowEvent> Buttons = OfKinds(Sink.Events, {TKind::MouseDown, TKind::MouseUp});
  ASSERT_EQ(Buttons.size(), 4u);
  const struct {
    TKind Kind;
    TMouseButton Button;
    int X, Y;
  } Expected[] = {{TKind::MouseDown, TMouseButton::Left, 10, 20},
                  {TKind::MouseUp, TMouseButton::Left, 10, 20},
                  {TKind::MouseDown, TMouseButton::Right, 150, 70},
                  {TKind::MouseUp, TMouseButton::Right, 150, 70}};
  for (std::size_t I = 0; I < Buttons.size(); ++I) {
    EXPECT_EQ(Buttons[I].Kind, Expected[I].Kind) << I;
    EXPECT_EQ(Buttons[I].Button, Expected[I].Button) << I;
    EXPECT_EQ(std::make_pair(Buttons[I].X, Buttons[I].Y), std::make_pair(Expected[I].X, Expected[I].Y)) << I;
  }
  EXPECT_GT(Sink.Count(TKind::MouseMove), 0);

  ASSERT_TRUE(RunXdotool({"mousemove", "500", "500"}));
  EXPECT_TRUE(PumpUntil([&] { return Sink.Count(TKind::MouseLeave) > 0; }));
}

TEST_F(TInputTest, KeysMapToTheirNamesAndFocusIsReported) {
  if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TX11Window& W = OpenShown(Params(100, 80, 200, 100));
  XSetInputFocus(Probe, W.Handle(), RevertToParent, CurrentTime);
  XSync(Probe, False);
  ASSERT_TRUE(PumpUntil([&] { return Sink.Count(TWindowEvent::TKind::FocusGained) > 0; }));
  const std::pair<const char*, TKey> Keys[] = {
      {"space", TKey::Space}, {"Return", TKey::Return}, {"KP_Enter", TKey::Return},
      {"Escape", TKey::Escape}, {"Tab", TKey::Tab},      {"Left", TKey::Left},
      {"Right", TKey::Right},  {"a", TKey::Other}};
  std::vector<std::string> Args = {"key"};
  for (const auto& K : Keys) Args.push_back(K.first);
  ASSERT_TRUE(RunXdotool(Args));
  ASSERT_TRUE(PumpUntil([&] { return Sink.Count(TKind::KeyUp) == int(std::size(Keys)); }));
  std::vector<TWindowEvent> KeyEvents = OfKinds(Sink.Events, {TKind::KeyDown, TKind::KeyUp});
  ASSERT_EQ(KeyEvents.size(), 2 * std::size(Keys));
  for (std::size_t I = 0; I < std::size(Keys); ++I) {
    EXPECT_EQ(KeyEvents[2 * I].Kind, TKind::KeyDown) << Keys[I].first;
    EXPECT_EQ(KeyEvents[2 * I].Key, Keys[I].second) << Keys[I].first;
    EXPECT_EQ(KeyEvents[2 * I + 1].Kind, TKind::KeyUp) << Keys[I].first;
    EXPECT_EQ(KeyEvents[2 * I + 1].Key, Keys[I].second) << Keys[I].first;
  }

  XSetInputFocus(Probe, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(Probe, False);
  EXPECT_TRUE(PumpUntil([&] { return Sink.Count(TWindowEvent::TKind::FocusLost) > 0; }));
}

// Key events as a server sends them; only the first press and the last
// release of a held key reach the controls. A server without detectable
// auto-repeat sends each repeat as a release and a press with one time stamp;
// one that has it sends repeats as presses alone, and then a release and a
// press with one time stamp are two taps.
struct TKeyStep {
  enum { Press, Release, FocusAwayAndBack } What;
  unsigned long Time;
};

struct TRepeatCase {
  const char* Name;
  bool Detectable;
  std::vector<TKeyStep> Steps;
  int Downs, Ups;
};

const std::vector<TKeyStep> SharedTimeStamps = {{TKeyStep::Press, 100}, {TKeyStep::Release, 200},
                                                {TKeyStep::Press, 200}, {TKeyStep::Release, 230},
                                                {TKeyStep::Press, 230}, {TKeyStep::Release, 400}};

const TRepeatCase RepeatCases[] = {
    {"RepeatAsReleasePressPairs", false, SharedTimeStamps, 1, 1},
    {"TapsWithSharedTimeStamps", true, SharedTimeStamps, 3, 3},
    {"RepeatAsPresses", true,
     {{TKeyStep::Press, 100}, {TKeyStep::Press, 130}, {TKeyStep::Press, 160}, {TKeyStep::Release, 400}},
     1, 1},
    {"TwoSeparatePresses", true,
     {{TKeyStep::Press, 100}, {TKeyStep::Release, 150}, {TKeyStep::Press, 300}, {TKeyStep::Release, 350}},
     2, 2},
    {"TwoSeparatePressesWithoutDetectableRepeat", false,
     {{TKeyStep::Press, 100}, {TKeyStep::Release, 150}, {TKeyStep::Press, 300}, {TKeyStep::Release, 350}},
     2, 2},
    // The release went to another client's window; the focus coming back tells
    // that the key is up.
    {"PressAfterTheFocusCameBackIsNew", true,
     {{TKeyStep::Press, 100}, {TKeyStep::FocusAwayAndBack, 0}, {TKeyStep::Press, 300}, {TKeyStep::Release, 350}},
     2, 1},
    {"ReleaseWithoutPressIsDropped", true, {{TKeyStep::Release, 100}}, 0, 0},
};

TEST_F(TInputTest, AutoRepeatNeverReachesTheControls) {
  TX11Window& W = OpenShown(Params(0, 0, 100, 100));
  const unsigned Space = XKeysymToKeycode(Probe, XK_space);
  for (const TRepeatCase& C : RepeatCases) {
    SCOPED_TRACE(C.Name);
    W.Context().DetectableAutoRepeat = C.Detectable;
    Sink.Events.clear();
    for (const TKeyStep& Step : C.Steps) {
      if (Step.What == TKeyStep::FocusAwayAndBack) {
        XSetInputFocus(Probe, None, RevertToNone, CurrentTime);
        XSetInputFocus(Probe, W.Handle(), RevertToNone, CurrentTime);
        continue;
      }
      XEvent E{};
      E.xkey.type = Step.What == TKeyStep::Press ? KeyPress : KeyRelease;
      E.xkey.window = W.Handle();
      E.xkey.root = DefaultRootWindow(Probe);
      E.xkey.time = Step.Time;
      E.xkey.keycode = Space;
      E.xkey.same_screen = True;
      XSendEvent(Probe, W.Handle(), False, KeyPressMask | KeyReleaseMask, &E);
    }
    // A marker after the keys: once it is in, every key event has been handled.
    XClearArea(Probe, W.Handle(), 0, 0, 1, 1, True);
    XSync(Probe, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(PumpUntil([&] { return Sink.Count(TWindowEvent::TKind::Exposed) > 0; }));
    EXPECT_EQ(Sink.Count(TKind::KeyDown), C.Downs);
    EXPECT_EQ(Sink.Count(TKind::KeyUp), C.Ups);
    for (const TWindowEvent& E : OfKinds(Sink.Events, {TKind::KeyDown, TKind::KeyUp}))
      EXPECT_EQ(E.Key, TKey::Space);
  }
}

// A key that went down before a window got the focus presses nothing there,
// however long it repeats, until it has been released; the next press does.
// Held 1.5 s, past the server's repeat delay (660 ms by default).
TEST_F(TInputTest, AKeyHeldWhenTheFocusArrivesPressesNothingUntilReleased) {
  if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TRecordingSink FirstSink;
  TX11Window& First = OpenShown(Params(0, 0, 100, 100), FirstSink);
  TX11Window& Second = OpenShown(Params(200, 0, 100, 100));
  const struct {
    const char* Name;
    Window HeldIn;
  } Cases[] = {{"HeldInAnotherWindowOfTheProgram", First.Handle()}, {"HeldWhileNoWindowHadTheFocus", None}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    XSetInputFocus(Probe, C.HeldIn, RevertToNone, CurrentTime);
    XSync(Probe, False);
    PumpFor(50);
    Sink.Events.clear();
    FirstSink.Events.clear();
    TChildProcess Held({"xdotool", "keydown", "Return", "sleep", "1.5", "keyup", "Return"});
    if (C.HeldIn)
      ASSERT_TRUE(PumpUntil([&] { return FirstSink.Count(TKind::KeyDown) == 1; }));
    else
      PumpFor(300);
    XSetInputFocus(Probe, Second.Handle(), RevertToNone, CurrentTime);
    XSync(Probe, False);
    ASSERT_TRUE(PumpUntil([&] { return Held.WaitExit(0); }));
    PumpFor(100);
    EXPECT_EQ(Sink.Count(TKind::KeyDown), 0);
    EXPECT_EQ(Sink.Count(TKind::KeyUp), 0);
    EXPECT_EQ(FirstSink.Count(TKind::KeyDown), C.HeldIn ? 1 : 0);
    EXPECT_EQ(FirstSink.Count(TKind::KeyUp), 0) << "released after the focus had left";

    ASSERT_TRUE(RunXdotool({"key", "Return"}));
    ASSERT_TRUE(PumpUntil([&] { return Sink.Count(TKind::KeyUp) == 1; }));
    EXPECT_EQ(Sink.Count(TKind::KeyDown), 1);
  }
}

// A KeymapNotify another client sends, claiming every key held, proves
// nothing: the next press of a key still presses (taken after the forgery,
// which was taken before the ping behind it was answered).
TEST_F(TInputTest, AKeymapNotifySentByAnotherClientLeavesTheKeysHeldAsTheyWere) {
  if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TX11Window& W = OpenShown(Params(0, 0, 100, 100));
  XSetInputFocus(Probe, W.Handle(), RevertToParent, CurrentTime);
  XSync(Probe, False);
  ASSERT_TRUE(PumpUntil([&] { return Sink.Count(TKind::FocusGained) > 0; }));
  XEvent Forged{};
  Forged.xkeymap.type = KeymapNotify;
  Forged.xkeymap.window = W.Handle();
  std::memset(Forged.xkeymap.key_vector, 0xFF, sizeof Forged.xkeymap.key_vector);
  XSendEvent(Probe, W.Handle(), False, KeymapStateMask, &Forged);
  const Window Root = DefaultRootWindow(Probe);
  XSelectInput(Probe, Root, SubstructureNotifyMask);
  SendProtocolMessage(W.Handle(), "_NET_WM_PING", 4545);
  ASSERT_TRUE(PumpUntil([&] {
    XEvent E;
    return XCheckTypedWindowEvent(Probe, Root, ClientMessage, &E) && E.xclient.data.l[1] == 4545;
  }));
  Sink.Events.clear();
  ASSERT_TRUE(RunXdotool({"key", "Return"}));
  EXPECT_TRUE(PumpUntil([&] { return Sink.Count(TKind::KeyUp) == 1; })) << "the press was taken for a held key";
  EXPECT_EQ(Sink.Count(TKind::KeyDown), 1);
}

// Held past the server's repeat delay (660 ms by default), so it repeats.
TEST_F(TInputTest, HeldKeyGivesOneDownAndOneUp) {
  if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TX11Window& W = OpenShown(Params(0, 0, 100, 100));
  XSetInputFocus(Probe, W.Handle(), RevertToParent, CurrentTime);
  XSync(Probe, False);
  ASSERT_TRUE(RunXdotool({"keydown", "space", "sleep", "1.2", "keyup", "space"}));
  ASSERT_TRUE(PumpUntil([&] { return Sink.Count(TKind::KeyUp) > 0; }));
  PumpFor(50);
  EXPECT_EQ(Sink.Count(TKind::KeyDown), 1);
  EXPECT_EQ(Sink.Count(TKind::KeyUp), 1);
}

// The window manager's ping is answered on the root window, and is no close request.
TEST_F(TInputTest, PingIsAnsweredAndIsNoCloseRequest) {
  TX11Window& W = OpenShown(Params(0, 0, 100, 100));
  const Window Root = DefaultRootWindow(Probe);
  XSelectInput(Probe, Root, SubstructureNotifyMask);
  SendProtocolMessage(W.Handle(), "_NET_WM_PING", 4242);
  bool Answered = false;
  PumpUntil([&] {
    XEvent E;
    while (!Answered && XCheckTypedEvent(Probe, ClientMessage, &E))
      Answered = E.xclient.window == Root && Atom(E.xclient.data.l[0]) == AtomNamed("_NET_WM_PING") &&
                 E.xclient.data.l[1] == 4242 && Window(E.xclient.data.l[2]) == W.Handle();
    return Answered;
  });
  EXPECT_TRUE(Answered);
  EXPECT_EQ(Sink.Count(TKind::CloseRequest), 0);
}

TEST_F(TInputTest, DestroyingTheWindowObjectDestroysTheXWindow) {
  const Window H = OpenShown(Params(0, 0, 100, 100)).Handle();
  Windows.clear();
  XWindowAttributes A{};
  EXPECT_TRUE(PumpUntil([&] { return !XGetWindowAttributes(Probe, H, &A); }));
}

// Only the server's word counts: a DestroyNotify another client sends is
// ignored (taken before the ping behind it is answered).
TEST_F(TInputTest, AWindowDestroyedByAnotherClientIsReportedSo) {
  TX11Window& W = OpenShown(Params(0, 0, 100, 100));
  XEvent Forged{};
  Forged.xdestroywindow.type = DestroyNotify;
  Forged.xdestroywindow.event = Forged.xdestroywindow.window = W.Handle();
  XSendEvent(Probe, W.Handle(), False, StructureNotifyMask, &Forged);
  const Window Root = DefaultRootWindow(Probe);
  XSelectInput(Probe, Root, SubstructureNotifyMask);
  SendProtocolMessage(W.Handle(), "_NET_WM_PING", 4444);
  ASSERT_TRUE(PumpUntil([&] {
    XEvent E;
    return XCheckTypedWindowEvent(Probe, Root, ClientMessage, &E) && E.xclient.data.l[1] == 4444;
  }));
  EXPECT_EQ(Sink.Count(TKind::Destroyed), 0) << "obeyed a forged DestroyNotify";
  XDestroyWindow(Probe, W.Handle());
  XSync(Probe, False);
  ASSERT_TRUE(PumpUntil([&] { return Sink.Count(TKind::Destroyed) == 1; }));
  FillPattern(W.Framebuffer(), 1);
  W.Present(W.Framebuffer().Bounds());  // nothing left to show it on, and no harm
  PumpFor(50);
}

}  // namespace
