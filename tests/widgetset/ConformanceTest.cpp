// One suite of the widget-set contract (toolkit/widgetset/WidgetSet.h) for
// every widget set: each is driven through a harness of its own that starts
// its platform, reads back what a window shows, and acts as the user and the
// window system would. A new widget set joins with its harness (see
// CMakeLists.txt, which lists the harnesses of the build in TWidgetSets).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "WidgetSetHarnesses.h"
#include "toolkit/controls/Timer.h"
#include "toolkit/controls/TimerQueue.h"

namespace {

using namespace std::chrono_literals;
using TKind = TWindowEvent::TKind;

struct TRecorder : TWindowEventSink {
  std::vector<TWindowEvent> Events;
  void WindowEvent(const TWindowEvent& E) override { Events.push_back(E); }
  int Count(TKind K) const {
    int N = 0;
    for (const TWindowEvent& E : Events) N += E.Kind == K;
    return N;
  }
  std::vector<TWindowEvent> Of(std::initializer_list<TKind> Kinds) const {
    std::vector<TWindowEvent> Out;
    for (const TWindowEvent& E : Events)
      for (TKind K : Kinds)
        if (E.Kind == K) Out.push_back(E);
    return Out;
  }
};

// Distinct in every channel from its neighbours, and never the windows' colour.
TPixel Pattern(std::int32_t X, std::int32_t Y, std::uint32_t Seed) {
  return ((std::uint32_t(X) * 3 + std::uint32_t(Y) + Seed) & 0x7F) << 16 | ((std::uint32_t(Y) * 5 + Seed) & 0x7F) << 8 |
         ((std::uint32_t(X) ^ std::uint32_t(Y) * 7) & 0x7F);
}

TSize SizeOf(const TPixelSurface& S) { return {S.Width, S.Height}; }

void Fill(const TPixelSurface& S, std::uint32_t Seed) {
  for (std::int32_t Y = 0; Y < S.Height; ++Y)
    for (std::int32_t X = 0; X < S.Width; ++X) S.Row(Y)[X] = Pattern(X, Y, Seed);
}

template <class THarness>
class TWidgetSetContract : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Why;
    if (!Harness.Start(Why)) GTEST_SKIP() << Why;
    Set = Harness.Create();
  }
  void TearDown() override {
    Windows.clear();
    Set.reset();
  }

  TWindowParams Params(std::int32_t Width, std::int32_t Height) {
    TWindowParams P;
    P.Left = 40;
    P.Top = 30;
    P.ClientWidth = Width;
    P.ClientHeight = Height;
    P.Caption = "Conformance";
    P.Color = RGBToColor(0xF0, 0xE0, 0xD0);
    return P;
  }
  // Made, shown with its whole framebuffer presented, as a form does.
  TNativeWindow& OpenShown(std::int32_t Width, std::int32_t Height, std::uint32_t Seed = 1) {
    Windows.push_back(Set->NewWindow(Params(Width, Height), Sink));
    TNativeWindow& W = *Windows.back();
    Fill(W.Framebuffer(), Seed);
    W.Show();
    W.Present({0, 0, Width, Height});
    EXPECT_TRUE(Shows(W, {0, 0, Width, Height}, Seed)) << "the first present never showed";
    return W;
  }
  // Pumps until the window shows Pattern(Seed) over Area.
  bool Shows(TNativeWindow& W, const TRect& Area, std::uint32_t Seed) {
    return Harness.PumpUntil(*Set, [&] {
      for (std::int32_t Y = Area.Top; Y < Area.Bottom; Y += 7)
        for (std::int32_t X = Area.Left; X < Area.Right; X += 5)
          if (Harness.Shown(W, X, Y) != Pattern(X, Y, Seed)) return false;
      return Harness.Shown(W, Area.Right - 1, Area.Bottom - 1) == Pattern(Area.Right - 1, Area.Bottom - 1, Seed);
    });
  }

  THarness Harness;
  std::unique_ptr<TWidgetSet> Set;
  TRecorder Sink;
  std::vector<std::unique_ptr<TNativeWindow>> Windows;
};

struct TSetNames {
  template <class T>
  static std::string GetName(int) { return T::Name; }
};
TYPED_TEST_SUITE(TWidgetSetContract, TWidgetSets, TSetNames);

TYPED_TEST(TWidgetSetContract, AWindowHasTheAskedSizeAndSizesOutsideTheRuleAreRefused) {
  auto W = this->Set->NewWindow(this->Params(120, 80), this->Sink);
  EXPECT_EQ(W->Framebuffer().Width, 120);
  EXPECT_EQ(W->Framebuffer().Height, 80);
  EXPECT_GE(W->Framebuffer().Stride, 120);
  for (const auto& [Width, Height] : {std::pair{-1, 10}, std::pair{10, -1}, std::pair{MaxClientSide + 1, 10},
                                      std::pair{10, MaxClientSide + 1}})
    EXPECT_THROW(this->Set->NewWindow(this->Params(Width, Height), this->Sink), std::invalid_argument)
        << Width << " x " << Height;
  // Below the platform's smallest window the client area grows, and the
  // framebuffer with it.
  TNativeWindow& Small = this->OpenShown(1, 1);
  EXPECT_EQ(SizeOf(Small.Framebuffer()), this->Harness.ClientSize(Small));
}

TYPED_TEST(TWidgetSetContract, PresentShowsExactlyTheFramebuffersPixelsInTheArea) {
  TNativeWindow& W = this->OpenShown(120, 80, 1);
  Fill(W.Framebuffer(), 2);
  W.Present({30, 20, 70, 50});
  EXPECT_TRUE(this->Shows(W, {30, 20, 70, 50}, 2));
  for (const auto& [X, Y] : {std::pair{29, 20}, std::pair{70, 49}, std::pair{30, 19}, std::pair{69, 50}})
    EXPECT_EQ(this->Harness.Shown(W, X, Y), Pattern(X, Y, 1)) << "outside the area at " << X << ", " << Y;
  W.Present({});  // nothing
  W.Present({-50, -50, 500, 500});  // clipped to the framebuffer
  EXPECT_TRUE(this->Shows(W, {0, 0, 120, 80}, 2));
}

TYPED_TEST(TWidgetSetContract, AResizeKeepsThePixelsThatFitAndFillsTheRest) {
  TNativeWindow& W = this->OpenShown(120, 80, 3);
  this->Harness.Resize(W, 160, 100);
  ASSERT_TRUE(this->Harness.PumpUntil(*this->Set, [&] { return this->Sink.Count(TKind::Resize) > 0; }));
  const TWindowEvent R = this->Sink.Of({TKind::Resize}).back();
  EXPECT_EQ(std::make_pair(R.Width, R.Height), std::make_pair(160, 100));
  const TPixelSurface& S = W.Framebuffer();
  ASSERT_EQ(std::make_pair(S.Width, S.Height), std::make_pair(160, 100));
  const TPixel Filled = S.Row(99)[159];
  for (std::int32_t Y = 0; Y < 100; ++Y)
    for (std::int32_t X = 0; X < 160; ++X) {
      const bool Kept = X < 120 && Y < 80;
      ASSERT_EQ(S.Row(Y)[X], Kept ? Pattern(X, Y, 3) : Filled) << X << ", " << Y;
    }
  // Smaller than before, though perhaps not as narrow as asked: the platform
  // may keep a smallest window.
  this->Harness.Resize(W, 60, 40);
  ASSERT_TRUE(this->Harness.PumpUntil(*this->Set, [&] { return W.Framebuffer().Height == 40; }));
  const TPixelSurface& Shrunk = W.Framebuffer();
  EXPECT_EQ(SizeOf(Shrunk), this->Harness.ClientSize(W));
  ASSERT_GE(Shrunk.Width, 60);
  ASSERT_LT(Shrunk.Width, 160);
  for (std::int32_t Y = 0; Y < 40; ++Y)
    for (std::int32_t X = 0; X < Shrunk.Width; ++X)
      ASSERT_EQ(Shrunk.Row(Y)[X], X < 120 ? Pattern(X, Y, 3) : Filled) << X << ", " << Y;
}

TYPED_TEST(TWidgetSetContract, AnAreaThePlatformLosesIsReportedAsAnExpose) {
  TNativeWindow& W = this->OpenShown(120, 80);
  this->Sink.Events.clear();
  const TRect Lost{10, 15, 50, 45};
  if (!this->Harness.LoseArea(W, Lost))
    GTEST_SKIP() << TypeParam::Name << ": the platform keeps what a window shows; no area is ever lost";
  TRect Reported;
  ASSERT_TRUE(this->Harness.PumpUntil(*this->Set, [&] {
    for (const TWindowEvent& E : this->Sink.Of({TKind::Exposed})) Reported = UnionRect(Reported, E.Area);
    return IntersectRect(Reported, Lost) == Lost;
  })) << "the reported areas do not cover the lost one";
}

TYPED_TEST(TWidgetSetContract, InputArrivesTranslatedInClientCoordinates) {
  TNativeWindow& W = this->OpenShown(120, 80);
  this->Harness.Click(W, 40, 30);
  ASSERT_TRUE(this->Harness.PumpUntil(*this->Set, [&] { return this->Sink.Count(TKind::MouseUp) == 1; }));
  const std::vector<TWindowEvent> Buttons = this->Sink.Of({TKind::MouseDown, TKind::MouseUp});
  ASSERT_EQ(Buttons.size(), 2u);
  for (const TWindowEvent& E : Buttons) {
    EXPECT_EQ(E.Button, TMouseButton::Left);
    EXPECT_EQ(std::make_pair(E.X, E.Y), std::make_pair(40, 30));
  }
  EXPECT_EQ(Buttons[0].Kind, TKind::MouseDown);
  this->Harness.Key(W, TKey::Return);
  ASSERT_TRUE(this->Harness.PumpUntil(*this->Set, [&] { return this->Sink.Count(TKind::KeyUp) == 1; }));
  const std::vector<TWindowEvent> Keys = this->Sink.Of({TKind::KeyDown, TKind::KeyUp});
  ASSERT_EQ(Keys.size(), 2u);
  EXPECT_EQ(Keys[0].Kind, TKind::KeyDown);
  EXPECT_EQ(Keys[0].Key, TKey::Return);
  EXPECT_EQ(Keys[1].Key, TKey::Return);
}

// A press keeps the pointer for the window: the release comes to it wherever it
// happens, in the window's coordinates, so that a button can tell a press
// dragged off it from a click.
TYPED_TEST(TWidgetSetContract, AReleaseOutsideTheWindowAfterAPressInsideComesToIt) {
  TNativeWindow& W = this->OpenShown(120, 80);
  this->Harness.Press(W, 40, 30);
  ASSERT_TRUE(this->Harness.PumpUntil(*this->Set, [&] { return this->Sink.Count(TKind::MouseDown) == 1; }));
  this->Harness.Release(W, 170, 30);
  ASSERT_TRUE(this->Harness.PumpUntil(*this->Set, [&] { return this->Sink.Count(TKind::MouseUp) == 1; }));
  const std::vector<TWindowEvent> Buttons = this->Sink.Of({TKind::MouseDown, TKind::MouseUp});
  ASSERT_EQ(Buttons.size(), 2u);
  EXPECT_EQ(Buttons[0].Kind, TKind::MouseDown);
  EXPECT_EQ(std::make_pair(Buttons[0].X, Buttons[0].Y), std::make_pair(40, 30));
  EXPECT_EQ(Buttons[1].Button, TMouseButton::Left);
  EXPECT_EQ(std::make_pair(Buttons[1].X, Buttons[1].Y), std::make_pair(170, 30));
}

TYPED_TEST(TWidgetSetContract, AskingToCloseTheWindowReachesItsSinkAsACloseRequest) {
  TNativeWindow& W = this->OpenShown(120, 80);
  this->Harness.AskToClose(W);
  EXPECT_TRUE(this->Harness.PumpUntil(*this->Set, [&] { return this->Sink.Count(TKind::CloseRequest) == 1; }));
}

// The application's timer schedule on this widget set's clock: every tick at
// or after its deadline, the deadlines on the grid of the interval from the
// arming time (no drift), and after the platform held the program up for
// several intervals one tick, not one per missed deadline (no burst).
TYPED_TEST(TWidgetSetContract, WaitingForDeadlinesKeepsTheTimersGridWithoutDriftOrBurst) {
  TTimerQueue Queue;
  TTimer Timer;
  const TMonoTime Start = this->Set->Now(), Interval = 20ms;
  Queue.Arm(Timer, Start, Interval);
  std::vector<std::int64_t> Slots;  // of each tick: the deadline it was due at, in intervals from Start
  while (Slots.size() < 8) {
    const TMonoTime Deadline = *Queue.NextDeadline();
    ASSERT_EQ((Deadline - Start) % Interval, TMonoTime::zero()) << "a deadline off the grid";
    this->Set->WaitEvents(Deadline);
    const TMonoTime Now = this->Set->Now();
    Queue.BeginTurn();
    while (Queue.TakeDue(Now)) {
      ASSERT_GE(Now, Deadline) << "a tick before its deadline";
      Slots.push_back((Deadline - Start) / Interval);
      if (Slots.size() == 3) this->Harness.Stall(5 * Interval);  // the platform holds the program up
    }
  }
  for (std::size_t I = 1; I < Slots.size(); ++I) EXPECT_GT(Slots[I], Slots[I - 1]) << "two ticks for one deadline";
  // The deadline already due when the hold began ticks once; the ones missed
  // during the hold are skipped.
  EXPECT_EQ(Slots[3], Slots[2] + 1);
  EXPECT_GE(Slots[4] - Slots[2], 5) << "the held-up deadlines were not skipped";
}

// The widget set's refusal of a scarce resource reaches whoever asked.
TYPED_TEST(TWidgetSetContract, ARefusalIsReportedToWhoAsked) {
  TNativeWindow& W = this->OpenShown(40, 30);
  EXPECT_TRUE(this->Set->GrantWindowContext(W));
  if (!this->Harness.RefuseNextWindowContext())
    GTEST_SKIP() << TypeParam::Name << ": a refusal cannot be brought about for one call";
  EXPECT_FALSE(this->Set->GrantWindowContext(W));
  EXPECT_TRUE(this->Set->GrantWindowContext(W));
}

// A small tree as the controls would give it: a frame holding a button.
struct TFixtureObject : TAccessible {
  TAccessibleRole Role = TAccessibleRole::Frame;
  std::string Name;
  TAccessibleStates States = asEnabled | asVisible | asShowing;
  TRect Bounds;
  TFixtureObject* Parent = nullptr;
  std::vector<TFixtureObject*> Children;
  std::vector<std::string> Actions;
  TAccessibleRole AccessibleRole() const override { return Role; }
  std::string AccessibleName() const override { return Name; }
  TAccessibleStates AccessibleStates() const override { return States; }
  TRect AccessibleBounds() const override { return Bounds; }
  TAccessible* AccessibleParent() const override { return Parent; }
  std::size_t AccessibleChildCount() const override { return Children.size(); }
  TAccessible* AccessibleChild(std::size_t I) const override { return I < Children.size() ? Children[I] : nullptr; }
  std::vector<std::string> AccessibleActions() const override { return Actions; }
};

void ExpectSameTree(const TAccessibleNode& A, const TAccessibleNode& B) {
  EXPECT_EQ(A.Role, B.Role);
  EXPECT_EQ(A.Name, B.Name);
  EXPECT_EQ(A.States, B.States) << A.Name;
  EXPECT_EQ(A.ScreenBounds, B.ScreenBounds) << A.Name;
  EXPECT_EQ(A.Actions, B.Actions) << A.Name;
  ASSERT_EQ(A.Children.size(), B.Children.size()) << A.Name;
  for (std::size_t I = 0; I < A.Children.size(); ++I) ExpectSameTree(A.Children[I], B.Children[I]);
}

// The platform reads the window's tree as the controls give it, with the
// bounds where the client area is on the screen; a change noticed reads anew;
// an action asked for arrives as an event naming the object and the action.
TYPED_TEST(TWidgetSetContract, AssistiveTechnologyReadsTheTreeAndItsActionsArriveAsEvents) {
  TFixtureObject Frame, Button;
  Frame.Name = "Conformance";
  Frame.States |= asActive | asResizable;
  Frame.Bounds = {0, 0, 120, 80};
  Button.Role = TAccessibleRole::PushButton;
  Button.Name = "Press me";
  Button.States |= asFocusable | asFocused;
  Button.Bounds = {10, 40, 60, 65};
  Button.Parent = &Frame;
  Button.Actions = {"click"};
  Frame.Children = {&Button};
  struct TCloseFirst {  // the window goes before its tree
    std::vector<std::unique_ptr<TNativeWindow>>& Windows;
    ~TCloseFirst() { Windows.clear(); }
  } CloseFirst{this->Windows};
  TWindowParams P = this->Params(120, 80);
  P.Accessible = &Frame;
  this->Windows.push_back(this->Set->NewWindow(P, this->Sink));
  TNativeWindow& W = *this->Windows.back();
  W.Show();
  W.Present({0, 0, 120, 80});
  std::optional<TAccessibleNode> Read;
  std::string Why;
  if (!this->Harness.ReadAccessibleTree(W, Read, Why)) GTEST_SKIP() << Why;
  ASSERT_TRUE(Read);
  const TPoint Origin = this->Harness.ClientOrigin(W);
  ExpectSameTree(*Read, AccessibleSnapshot(Frame, Origin.X, Origin.Y));

  Button.Name = "Pressed";
  W.AccessibleChanged(Button, TAccessibleChange::Name);
  ASSERT_TRUE(this->Harness.ReadAccessibleTree(W, Read, Why)) << Why;
  ASSERT_TRUE(Read && Read->Children.size() == 1);
  EXPECT_EQ(Read->Children[0].Name, "Pressed");

  ASSERT_TRUE(this->Harness.RequestAction(W, Button.AccessibleId(), 0));
  ASSERT_TRUE(this->Harness.PumpUntil(*this->Set, [&] { return this->Sink.Count(TKind::AccessibleAction) == 1; }));
  const TWindowEvent Action = this->Sink.Of({TKind::AccessibleAction}).back();
  EXPECT_EQ(Action.Object, Button.AccessibleId());
  EXPECT_EQ(Action.Action, 0);
}

}  // namespace
