// Shared memory never outlives the program. Through a link that holds back
// everything the server sends, the program is killed with SIGKILL at staggered
// moments (starting, while its window is resized again and again, while the
// error box opens) or loses its server mid-attach; afterwards no System V
// segment it made is left. Where the link passes descriptors the framebuffer
// is a memory file and no segment exists at any time; where it cannot, the
// framebuffer is a System V segment and goes with its last attachment.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/RealProgram.h"
#include "harness/ProcessWindow.h"
#include "harness/WaitUntil.h"
#include "harness/XvfbServer.h"

namespace {

constexpr int LinkDelayMs = 100;

void Sleep(int Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }

// The System V segments that exist, with the process that made each, from
// /proc/sysvipc/shm.
std::map<long, pid_t> Segments() {
  std::ifstream In("/proc/sysvipc/shm");
  std::string Line;
  std::getline(In, Line);  // header
  std::map<long, pid_t> Found;
  while (std::getline(In, Line)) {
    std::istringstream Fields(Line);
    long Key, Id, Perms, Size, Creator;
    if (Fields >> Key >> Id >> Perms >> Size >> Creator) Found[Id] = pid_t(Creator);
  }
  return Found;
}

bool MapsMemoryFile(pid_t Pid) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/maps");
  for (std::string Line; std::getline(In, Line);)
    if (Line.find("/memfd:") != std::string::npos) return true;
  return false;
}

enum class TMoment { StartUp, ResizeStorm, ErrorBox, ServerKilled };

struct TKillCase {
  const char* Name;
  TMoment Moment;
  bool PassFds;  // the link carries descriptors
  int FirstMs, StepMs, Kills;  // the staggered moments, after the moment's start
};

// The start-up takes about 1.5 s through the link, a resize or the error box's
// window one or two round trips (100 ms each) that the steps fall into again and again.
const TKillCase KillCases[] = {
    {"StartUp", TMoment::StartUp, true, 0, 70, 24},
    {"StartUpSystemV", TMoment::StartUp, false, 0, 70, 24},
    {"ResizeStorm", TMoment::ResizeStorm, true, 30, 37, 10},
    {"ResizeStormSystemV", TMoment::ResizeStorm, false, 30, 37, 10},
    {"ErrorBoxOpening", TMoment::ErrorBox, true, 0, 45, 12},
    {"ErrorBoxOpeningSystemV", TMoment::ErrorBox, false, 0, 45, 12},
    {"ServerKilledMidAttach", TMoment::ServerKilled, true, 30, 37, 8},
    {"ServerKilledMidAttachSystemV", TMoment::ServerKilled, false, 30, 37, 8},
};

void PrintTo(const TKillCase& C, std::ostream* Out) { *Out << C.Name; }

class TSharedMemoryKillTest : public ::testing::TestWithParam<TKillCase> {
 protected:
  void SetUp() override {
    if (!TXvfbServer::Installed() || !ProgramInstalled("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    IgnoreXErrors();
  }

  // A server (a new one unless it is running) and a slow link to it.
  bool StartLink() {
    if (Server.Id() <= 0 && !Server.Start("1024x768x24")) return false;
    std::vector<std::string> Argv = {SKY_X11_SLOW_LINK, Server.Display(), std::to_string(LinkDelayMs)};
    if (!GetParam().PassFds) Argv.push_back("drop");
    Link = std::make_unique<TChildProcess>(Argv);
    if (!Link->WaitForOutput("\n", 5000)) return false;
    const std::string Out = Link->Stdout();
    LinkDisplay = Out.substr(Out.find(':'), Out.find('\n') - Out.find(':'));
    if (!Probe) Probe = XOpenDisplay(Server.Display().c_str());
    return Probe != nullptr;
  }

  // The segments process Pid made since the program was started: a segment
  // left by an earlier process with the same number is not the program's.
  int SegmentsOf(pid_t Pid) const {
    int Count = 0;
    for (const auto& [Id, Creator] : Segments())
      if (Creator == Pid && !Earlier.contains(Id)) ++Count;
    return Count;
  }

  void StartProgram() {
    Earlier = Segments();
    std::vector<std::string> Argv = {SKY_PROGRAM};
    if (GetParam().Moment == TMoment::ErrorBox) Argv = {SKY_X11_CLICK_FORM, "fail"};
    Program = std::make_unique<TChildProcess>(Argv, TChildProcess::TEnv{{"DISPLAY", LinkDisplay}});
  }

  // The program's window is viewable and its framebuffer is in shared memory
  // of the kind the link allows.
  ::testing::AssertionResult WindowShownWithSharedMemory() {
    Client = WaitViewableWindowOfProcess(Probe, Program->Id(), 15000);
    if (!Client) return ::testing::AssertionFailure() << "no window; stderr: " << Program->Stderr();
    const pid_t Pid = Program->Id();
    const bool Expected = GetParam().PassFds ? MapsMemoryFile(Pid) && SegmentsOf(Pid) == 0 : SegmentsOf(Pid) == 1;
    if (!Expected)
      return ::testing::AssertionFailure() << "memory file mapped: " << MapsMemoryFile(Pid)
                                           << ", System V segments: " << SegmentsOf(Pid);
    return ::testing::AssertionSuccess();
  }

  // Resizes the window to sizes at random, every few milliseconds, for Ms.
  void ResizeStorm(int Ms) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (std::chrono::steady_clock::now() < End) {
      XResizeWindow(Probe, Client, 200 + Random() % 800, 150 + Random() % 600);
      XFlush(Probe);
      Sleep(4);
    }
  }

  // The probe's connection is left without a word before its server dies,
  // since Xlib would end the process on closing it after; it stays reachable.
  void AbandonProbe() {
    static auto* Abandoned = new std::vector<Display*>;
    Abandoned->push_back(Probe);
    Probe = nullptr;
  }

  void TearDown() override {
    Program.reset();
    Link.reset();
    if (Probe) XCloseDisplay(Probe);
    Probe = nullptr;
  }

  TXvfbServer Server;
  std::unique_ptr<TChildProcess> Link, Program;
  std::string LinkDisplay;
  Display* Probe = nullptr;
  Window Client = 0;
  std::map<long, pid_t> Earlier;  // the segments there were before the program
  std::minstd_rand Random{7};
};

TEST_P(TSharedMemoryKillTest, NoSegmentOfTheProgramIsLeftAfterItsDeath) {
  const TKillCase& C = GetParam();
  for (int K = 0; K < C.Kills; ++K) {
    const int DelayMs = C.FirstMs + K * C.StepMs;
    SCOPED_TRACE("killed " + std::to_string(DelayMs) + " ms in");
    ASSERT_TRUE(StartLink());
    StartProgram();
    const pid_t Pid = Program->Id();
    Client = 0;
    switch (C.Moment) {
      case TMoment::StartUp:
        Sleep(DelayMs);
        Program->Signal(SIGKILL);
        break;
      case TMoment::ResizeStorm:
        ASSERT_TRUE(WindowShownWithSharedMemory());
        ResizeStorm(DelayMs);
        Program->Signal(SIGKILL);
        break;
      case TMoment::ErrorBox:
        ASSERT_TRUE(WindowShownWithSharedMemory());
        ASSERT_EQ(RunProgram({"env", "DISPLAY=" + Server.Display(), "xdotool", "mousemove", "--window",
                              std::to_string(Client), "57", "162", "click", "1"}),
                  0);
        ASSERT_TRUE(Program->WaitForOutput("click", 5000));
        Sleep(DelayMs);
        Program->Signal(SIGKILL);
        break;
      case TMoment::ServerKilled:
        ASSERT_TRUE(WindowShownWithSharedMemory());
        ResizeStorm(DelayMs);
        AbandonProbe();
        Server.Kill();
        break;
    }
    ASSERT_TRUE(Program->WaitExit(10000)) << "still running";
    // The server lets go of what it attached once it sees the client gone.
    WaitUntil([&] { return SegmentsOf(Pid) == 0; }, 3000);
    EXPECT_EQ(SegmentsOf(Pid), 0);
    Program.reset();
    Link.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, TSharedMemoryKillTest, ::testing::ValuesIn(KillCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The largest memory file Pid maps, in bytes, from /proc/PID/maps.
long LargestMemoryFile(pid_t Pid) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/maps");
  long Largest = 0;
  for (std::string Line; std::getline(In, Line);) {
    unsigned long From = 0, To = 0;
    if (Line.find("/memfd:") != std::string::npos && std::sscanf(Line.c_str(), "%lx-%lx", &From, &To) == 2)
      Largest = std::max(Largest, long(To - From));
  }
  return Largest;
}

// The largest System V segment that Pid made and that is not among Earlier.
long LargestSegment(pid_t Pid, const std::map<long, pid_t>& Earlier) {
  std::ifstream In("/proc/sysvipc/shm");
  std::string Line;
  std::getline(In, Line);  // header
  long Largest = 0;
  while (std::getline(In, Line)) {
    std::istringstream Fields(Line);
    long Key, Id, Perms, Size, Creator;
    if (Fields >> Key >> Id >> Perms >> Size >> Creator && Creator == Pid && !Earlier.contains(Id))
      Largest = std::max(Largest, Size);
  }
  return Largest;
}

struct TFallbackCase {
  const char* Name;
  std::vector<std::string> Wrapper;  // runs the program as its child
  bool Resize;                       // to 1200 x 900 (4.3 MB) once shown
};

// Where the framebuffer's memory file cannot be had, the framebuffer is a
// System V segment and the program draws and ends as with the file: beyond the
// file-size limit (which killed it by SIGXFSZ at ftruncate; in kB blocks, as
// bash counts), at start-up or at
// a resize, and where a seccomp filter refuses memory files (which made it
// present without shared memory).
TEST(TSharedMemoryFallbackTest, WithoutAMemoryFileTheFramebufferIsASystemVSegment) {
  if (!TXvfbServer::Installed() || !ProgramInstalled("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  const TFallbackCase Cases[] = {
      {"FileSizeLimitAtStartUp", {"bash", "-c", "ulimit -f 1000; \"$0\"; exit $?"}, false},
      {"FileSizeLimitAtAResize", {"bash", "-c", "ulimit -f 2000; \"$0\"; exit $?"}, true},
      {"MemoryFilesRefused", {SKY_X11_NO_MEMORY_FILES}, false},
  };
  for (const TFallbackCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TXvfbServer Server;
    ASSERT_TRUE(Server.Start("1600x1200x24"));
    const std::map<long, pid_t> Earlier = Segments();
    TRealProgram Program(SKY_PROGRAM, Server.Display(), {}, C.Wrapper);
    ASSERT_TRUE(Program.WaitWindow()) << Program.Process().Stderr();
    const pid_t Pid = Program.Pid();
    long Bytes = 625 * 458 * 4;
    if (C.Resize) {
      EXPECT_GE(LargestMemoryFile(Pid), Bytes) << "the first framebuffer fits in a memory file";
      Bytes = 1200 * 900 * 4;
      XResizeWindow(Program.Probe(), Program.Client(), 1200, 900);
      XFlush(Program.Probe());
    }
    EXPECT_TRUE(WaitUntil([&] { return LargestSegment(Pid, Earlier) >= Bytes && LargestMemoryFile(Pid) < Bytes; }, 5000))
        << "largest memory file " << LargestMemoryFile(Pid) << " bytes, largest segment "
        << LargestSegment(Pid, Earlier);
    EXPECT_TRUE(Program.Press());
    Program.SendDeleteWindow();
    ASSERT_TRUE(Program.WaitExit(10000));
    EXPECT_TRUE(WIFEXITED(Program.ExitStatus()) && WEXITSTATUS(Program.ExitStatus()) == 0)
        << "wait status " << Program.ExitStatus();
    EXPECT_EQ(Program.Process().Stderr(), "");
  }
}

}  // namespace
