// Timer arming, the same-value rule, drift-free deadlines and refused timers.
#include <limits>

#include "ControlsFixture.h"
#include "toolkit/controls/TimerQueue.h"

namespace {

using TTimerTest = TControlsTest;

std::vector<TMonoTime> Times(std::initializer_list<std::int64_t> Milliseconds) {
  std::vector<TMonoTime> Result;
  for (std::int64_t M : Milliseconds) Result.push_back(std::chrono::milliseconds(M));
  return Result;
}

TEST_F(TTimerTest, TheLayoutsTimerIsDisabledAndNeverWakesTheLoop) {
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_EQ(Form1->Timer1->Interval(), 1000);
  EXPECT_EQ(Application->NextDeadline(), std::nullopt);
  Driver.Advance(10s);
  EXPECT_EQ(Probe.Ticks, 0);
}

TEST_F(TTimerTest, TicksFallExactlyOnArmTimePlusMultiplesOfTheInterval) {
  Driver.Advance(7ms);
  StartTimer(30);  // armed at 7 ms
  Driver.Advance(5 * 30ms);
  EXPECT_EQ(Probe.TickTimes, Times({37, 67, 97, 127, 157}));
}

TEST_F(TTimerTest, ALoopThatFellBehindGetsOneTickAndKeepsTheGrid) {
  StartTimer(30);  // armed at 0
  Driver.WidgetSet().AdvanceClock(100ms);  // the loop did not run for 100 ms
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.TickTimes, Times({100}));
  Driver.Advance(20ms);
  EXPECT_EQ(Probe.TickTimes, Times({100, 120}));
}

TEST_F(TTimerTest, AssigningTheValueItHasChangesNothing) {
  StartTimer(30);
  Driver.Advance(20ms);
  Form1->Timer1->SetInterval(30);
  Form1->Timer1->SetEnabled(true);
  Form1->Timer1->SetOnTimer(Form1->Timer1->OnTimer());
  Driver.Advance(10ms);
  EXPECT_EQ(Probe.TickTimes, Times({30}));
}

TEST_F(TTimerTest, ChangingTheIntervalReArmsFromThatMoment) {
  StartTimer(30);
  Driver.Advance(20ms);
  Form1->Timer1->SetInterval(50);  // at 20 ms
  Driver.Advance(110ms);
  EXPECT_EQ(Probe.TickTimes, Times({70, 120}));
}

TEST_F(TTimerTest, NoTickWhileDisabledAndReEnablingStartsAfreshInterval) {
  StartTimer(30);
  Driver.Advance(40ms);
  Form1->Timer1->SetEnabled(false);
  EXPECT_EQ(Application->NextDeadline(), std::nullopt);
  Driver.Advance(100ms);
  EXPECT_EQ(Probe.Ticks, 1);
  Form1->Timer1->SetEnabled(true);  // at 140 ms
  Driver.Advance(30ms);
  EXPECT_EQ(Probe.TickTimes, Times({30, 170}));
}

TEST_F(TTimerTest, AZeroIntervalOrNoHandlerDisarmsButKeepsEnabled) {
  StartTimer(30);
  Form1->Timer1->SetInterval(0);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  EXPECT_EQ(Application->NextDeadline(), std::nullopt);
  Form1->Timer1->SetInterval(30);
  Form1->Timer1->SetOnTimer(nullptr);
  EXPECT_EQ(Application->NextDeadline(), std::nullopt);
  Driver.Advance(100ms);
  EXPECT_EQ(Probe.Ticks, 0);
}

TEST_F(TTimerTest, ANegativeIntervalIsRefusedAndChangesNothing) {
  EXPECT_THROW(Form1->Timer1->SetInterval(-1), EInvalidOperation);
  EXPECT_EQ(Form1->Timer1->Interval(), 1000);
}

TEST_F(TTimerTest, ARefusedTimerLeavesEnabledFalseSoALaterEnableTriesAgain) {
  Driver.Faults().RefuseNth(TPlatformResource::SystemTimer, 1);
  Form1->Timer1->SetInterval(30);
  try {
    Form1->Timer1->SetEnabled(true);
    FAIL() << "no error";
  } catch (const EOutOfResources& E) {
    EXPECT_EQ(E.Message(), "No timers available");
  }
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_EQ(Application->NextDeadline(), std::nullopt);
  Form1->Timer1->SetEnabled(true);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  Driver.Advance(30ms);
  EXPECT_EQ(Probe.Ticks, 1);
  EXPECT_EQ(Driver.Faults().Requests(TPlatformResource::SystemTimer), 2);
}

TEST_F(TTimerTest, AHandlerMayReplaceItselfWhileItRuns) {
  StartTimer(30);
  int Replaced = 0;
  Probe.OnTick = [&](TTestForm& F) { F.Timer1->SetOnTimer([&](TObject*) { ++Replaced; }); };
  Driver.Advance(60ms);
  EXPECT_EQ(Probe.Ticks, 1);
  EXPECT_EQ(Replaced, 1);
}

TEST_F(TTimerTest, ADestroyedTimerNeverTicks) {
  StartTimer(30);
  delete Form1->Timer1;
  Form1->Timer1 = nullptr;
  EXPECT_EQ(Application->NextDeadline(), std::nullopt);
  Driver.Advance(100ms);
  EXPECT_EQ(Probe.Ticks, 0);
}

// One turn of Q at Now: Tick gets every timer handed out.
template <class TTick>
void RunTurn(TTimerQueue& Q, TMonoTime Now, TTick Tick) {
  Q.BeginTurn();
  while (TTimer* T = Q.TakeDue(Now)) Tick(*T);
}

// Two timers due in the same turn tick in deadline order, and a tick that
// disarms the other timer stops its pending tick.
TEST(TimerQueue, DueTimersTickInDeadlineOrderAndADisarmedOneIsSkipped) {
  TTimer A, B;  // stand-ins: the queue only keeps their addresses
  TTimerQueue Q;
  Q.Arm(A, TMonoTime(0), TMonoTime(20));
  Q.Arm(B, TMonoTime(0), TMonoTime(10));
  std::vector<TTimer*> Order;
  RunTurn(Q, TMonoTime(25), [&](TTimer& T) { Order.push_back(&T); });
  EXPECT_EQ(Order, (std::vector<TTimer*>{&B, &A}));
  EXPECT_EQ(Q.NextDeadline(), TMonoTime(30));

  Order.clear();
  RunTurn(Q, TMonoTime(40), [&](TTimer& T) {
    Order.push_back(&T);
    if (&T == &B) Q.Disarm(A);
  });
  EXPECT_EQ(Order, (std::vector<TTimer*>{&B}));
  Q.Disarm(B);
  EXPECT_EQ(Q.NextDeadline(), std::nullopt);
}

TEST(TimerQueue, DeadlinesNearTheEndOfTheClockSaturate) {
  TTimer A;
  TTimerQueue Q;
  const TMonoTime Max = TMonoTime::max();
  Q.Arm(A, Max - TMonoTime(5), std::chrono::milliseconds(std::numeric_limits<std::int32_t>::max()));
  EXPECT_EQ(Q.NextDeadline(), Max);
  int Ticks = 0;
  RunTurn(Q, Max, [&](TTimer&) { ++Ticks; });
  EXPECT_EQ(Ticks, 1);
  EXPECT_EQ(Q.NextDeadline(), Max);
}

}  // namespace

namespace {

// A widget set whose platform, when asked, keeps the loop in a loop of its own
// inside WaitEvents for Hold of its clock (as some systems do while the user
// drags a window), running the application's due timers from there.
class THoldingWidgetSet final : public TWidgetSet {
 public:
  std::unique_ptr<TNativeWindow> NewWindow(const TWindowParams& Params, TWindowEventSink& Sink) override {
    return Inner.NewWindow(Params, Sink);
  }
  TFontSource* Fonts() override { return Inner.Fonts(); }
  TMonoTime Now() override { return Inner.Now(); }
  void WaitEvents(std::optional<TMonoTime> Deadline) override {
    if (Hold == TMonoTime::zero()) return Inner.WaitEvents(Deadline);
    const TMonoTime End = Inner.Now() + Hold;
    Hold = TMonoTime::zero();
    for (std::optional<TMonoTime> Next; (Next = TimerRunner()->NextDeadline()) && *Next <= End;) {
      Inner.AdvanceClockTo(*Next);
      TimerRunner()->RunDueTimers();
    }
    Inner.AdvanceClockTo(End);
  }

  THeadlessWidgetSet Inner;
  TMonoTime Hold{};
};

TEST(TimerRunner, TimersKeepTheirDeadlinesWhileThePlatformHoldsTheLoop) {
  auto Owned = std::make_unique<THoldingWidgetSet>();
  THoldingWidgetSet& Set = *Owned;
  Application->Initialize(std::move(Owned));
  EXPECT_EQ(Set.TimerRunner(), Application);
  TTestForm* Form = nullptr;
  Application->CreateForm(Form);
  Application->ShowMainForm();
  Probe = {};
  Form->Timer1->SetInterval(30);
  Form->Timer1->SetEnabled(true);  // armed at 0
  Set.Hold = 100ms;
  Application->Step(Application->NextDeadline());  // one WaitEvents, held by the platform for 100 ms
  EXPECT_EQ(Probe.TickTimes, Times({30, 60, 90}));
  EXPECT_EQ(Set.Now(), 100ms);
  Application->Step(Application->NextDeadline());  // back in the loop: the next deadline, once
  EXPECT_EQ(Probe.TickTimes, Times({30, 60, 90, 120}));
  Application->Finalize();
  Probe = {};
}

}  // namespace
