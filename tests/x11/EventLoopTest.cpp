// The widget set's loop sleeps until an event or the deadline, without spinning.
#include "X11Fixture.h"  // first: gtest before Xlib

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "InterposedCalls.h"
#include "harness/ChildProcess.h"
#include "harness/WmProtocol.h"

namespace {

using TEventLoopTest = TX11Test;
using namespace std::chrono_literals;

TMonoTime CpuTime() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return std::chrono::seconds(T.tv_sec) + std::chrono::nanoseconds(T.tv_nsec);
}

// The sleeps, with the connection in an epoll set and where the kernel refuses
// the timed epoll wait: then the first wait finds out and every later one polls.
class TEventLoopSleepTest : public TX11Test, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TX11Test::SetUp();
    InterposedCalls::EpollWaits = 0;
    InterposedCalls::EpollRefused = GetParam();
  }
  void TearDown() override {
    InterposedCalls::EpollRefused = false;
    TX11Test::TearDown();
  }
  void ExpectWaitsWentThroughEpoll() {
    if (GetParam())
      EXPECT_EQ(InterposedCalls::EpollWaits, 1) << "a refused epoll wait is tried again";
    else
      EXPECT_GT(InterposedCalls::EpollWaits, 1) << "the loop does not wait in the epoll set";
  }
};

INSTANTIATE_TEST_SUITE_P(Waits, TEventLoopSleepTest, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "EpollRefused" : "InEpollSet"; });

TEST_P(TEventLoopSleepTest, WithNothingToDoItSleepsUntilTheDeadline) {
  OpenShown(Params(0, 0, 50, 50));
  PumpFor(100);  // let the first events settle
  Sink.Events.clear();
  const TMonoTime Deadline = Set->Now() + 300ms;
  const TMonoTime Cpu = CpuTime();
  while (Set->Now() < Deadline) Set->WaitEvents(Deadline);
  EXPECT_LT(CpuTime() - Cpu, 50ms) << "the loop spins instead of sleeping";
  EXPECT_TRUE(Sink.Events.empty());
  ExpectWaitsWentThroughEpoll();
}

TEST_P(TEventLoopSleepTest, WithoutDeadlineItSleepsUntilAnEventArrives) {
  TX11Window& W = OpenShown(Params(0, 0, 50, 50));
  PumpFor(100);
  Sink.Events.clear();
  const std::string Name = Server.Display();
  const Window Target = W.Handle();
  const pid_t Sender = fork();
  if (Sender == 0) {  // another client, a moment later
    std::this_thread::sleep_for(200ms);
    ::Display* D = XOpenDisplay(Name.c_str());
    if (!D) _exit(1);
    SendWmProtocol(D, Target, "WM_DELETE_WINDOW");
    _exit(0);
  }
  const TMonoTime Start = Set->Now();
  const TMonoTime Cpu = CpuTime();
  while (Sink.Events.empty()) Set->WaitEvents(std::nullopt);
  EXPECT_LT(CpuTime() - Cpu, 50ms) << "the loop spins instead of sleeping";
  EXPECT_GE(Set->Now() - Start, 150ms);
  ASSERT_EQ(Sink.Events.size(), 1u);
  EXPECT_EQ(Sink.Events[0].Kind, TWindowEvent::TKind::CloseRequest);
  int WaitStatusValue = 0;
  waitpid(Sender, &WaitStatusValue, 0);
  EXPECT_TRUE(WIFEXITED(WaitStatusValue) && WEXITSTATUS(WaitStatusValue) == 0);
  ExpectWaitsWentThroughEpoll();
}

TEST_F(TEventLoopTest, PendingEventsAreDeliveredEvenPastTheDeadline) {
  TX11Window& W = OpenShown(Params(0, 0, 50, 50));
  PumpFor(100);
  Sink.Events.clear();
  SendProtocolMessage(W.Handle(), "WM_DELETE_WINDOW");
  std::this_thread::sleep_for(50ms);
  Set->WaitEvents(Set->Now() - 1s);
  EXPECT_EQ(Sink.Count(TWindowEvent::TKind::CloseRequest), 1);
}

// The widget set reaches the server through a link that holds back all the
// server sends, so a window's map events are still on their way when the loop
// next looks. The bridge starts at the first look that finds nothing, after
// the first window is shown; its round trip (the root window's AT_SPI_BUS)
// reads those events into Xlib's queue before its reply.
class TEventLoopSlowLinkTest : public TX11Test {
 protected:
  bool ConnectInProcess() const override { return false; }
  void SetUp() override {
    TX11Test::SetUp();
    if (IsSkipped()) return;
    unsetenv("NO_AT_BRIDGE");
    Link = std::make_unique<TChildProcess>(std::vector<std::string>{SKY_X11_SLOW_LINK, Server.Display(), "200"});
    ASSERT_TRUE(Link->WaitForOutput("\n", 5000)) << "the link did not start";
    const std::string Out = Link->Stdout();
    setenv("DISPLAY", Out.substr(Out.find(':'), Out.find('\n') - Out.find(':')).c_str(), 1);
    Set = CreateX11WidgetSet("Sky");
  }
  void TearDown() override {
    TX11Test::TearDown();
    Link.reset();
  }
  std::unique_ptr<TChildProcess> Link;
};

TEST_F(TEventLoopSlowLinkTest, EventsQueuedWhileTheBridgeStartsAreDeliveredBeforeTheLoopSleeps) {
  // The first window's map is waited for as start-up ends: its events are
  // queued, and their delivery ends the loop's first look.
  Open(Params(0, 0, 50, 50)).Show();
  ASSERT_TRUE(PumpUntil([&] { return Sink.Count(TWindowEvent::TKind::Exposed) > 0; }));
  TRecordingSink Second;
  Open(Params(100, 0, 50, 50), Second).Show();
  // Left in the queue, the second window's events would wait for the deadline.
  const TMonoTime Deadline = Set->Now() + 20s;
  while (Second.Count(TWindowEvent::TKind::Exposed) == 0 && Set->Now() < Deadline) Set->WaitEvents(Deadline);
  EXPECT_GT(Second.Count(TWindowEvent::TKind::Exposed), 0);
}

TEST_F(TEventLoopTest, NowIsMonotonicNanoseconds) {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  const TMonoTime Mono = std::chrono::seconds(T.tv_sec) + std::chrono::nanoseconds(T.tv_nsec);
  EXPECT_LT(std::chrono::abs(Set->Now() - Mono), 100ms);
}

}  // namespace
