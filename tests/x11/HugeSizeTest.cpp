// The real program asked for a window of the X limit, 32767 x 32767: by a
// ConfigureNotify another client sends, which changes nothing, or by a real
// resize, after which the framebuffer stops at the screen's 1280 x 1024. Either
// way the memory it holds stays small, it answers a ping at once, and once the
// window is back at its size it shows exactly what it showed before.
#include "X11Fixture.h"  // first: gtest before Xlib

#include <fstream>
#include <sstream>

#include "harness/ChildProcess.h"
#include "harness/ProcessWindow.h"
#include "harness/WaitUntil.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long RssLimitKb = 512 * 1024;  // the sanitizer's shadow and quarantine
#else
constexpr long RssLimitKb = 64 * 1024;
#endif
constexpr std::int64_t ScreenBytes = 1280 * 1024 * 4;
constexpr std::int64_t FenceBytes = 4096;  // the page in which the server marks presents read

const TRect ClientArea{0, 0, 625, 458};
const TRect CloudBand{15, 9 + 40, 612, 9 + 100};  // the rows of the paint box the cloud moves through

long RssKb(pid_t Pid) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Line; std::getline(In, Line);)
    if (Line.rfind("VmRSS:", 0) == 0) return std::atol(Line.c_str() + 6);
  return -1;
}

// The shared memory Pid holds: memory files it maps and System V segments it made.
std::int64_t SharedBytes(pid_t Pid) {
  std::int64_t Bytes = 0;
  std::ifstream Maps("/proc/" + std::to_string(Pid) + "/maps");
  for (std::string Line; std::getline(Maps, Line);) {
    if (Line.find("/memfd:") == std::string::npos) continue;
    unsigned long long From = 0, To = 0;
    char Dash = 0;
    std::istringstream(Line) >> std::hex >> From >> Dash >> To;
    Bytes += std::int64_t(To - From);
  }
  std::ifstream Segments("/proc/sysvipc/shm");
  std::string Line;
  std::getline(Segments, Line);
  while (std::getline(Segments, Line)) {
    std::istringstream Fields(Line);
    long Key, Id, Perms, Size, Creator;
    if (Fields >> Key >> Id >> Perms >> Size >> Creator && Creator == Pid) Bytes += Size;
  }
  return Bytes;
}

struct THugeCase {
  const char* Name;
  bool Real;  // a resize by the server, or a ConfigureNotify another client sent
};

void PrintTo(const THugeCase& C, std::ostream* Out) { *Out << C.Name; }

class THugeSizeTest : public TX11Test, public ::testing::WithParamInterface<THugeCase> {
 protected:
  bool ConnectInProcess() const override { return false; }

  void SetUp() override {
    TX11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    IgnoreXErrors();
    Probe = XOpenDisplay(Server.Display().c_str());
    ASSERT_NE(Probe, nullptr);
    Program = std::make_unique<TChildProcess>(std::vector<std::string>{SKY_PROGRAM},
                                              TChildProcess::TEnv{{"DISPLAY", Server.Display()}});
    Client = WaitViewableWindowOfProcess(Probe, Program->Id(), 15000);
    ASSERT_NE(Client, 0u) << Program->Stderr();
  }

  void TearDown() override {
    Program.reset();
    TX11Test::TearDown();
  }

  // Sends _NET_WM_PING and waits up to TimeoutMs for the answer on the root window.
  bool AnswersPing(long Stamp, int TimeoutMs) {
    const Window Root = DefaultRootWindow(Probe);
    SendProtocolMessage(Client, "_NET_WM_PING", Stamp);
    return WaitUntil(
        [&] {
          XEvent E;
          while (XCheckTypedEvent(Probe, ClientMessage, &E))
            if (E.xclient.window == Root && E.xclient.data.l[1] == Stamp) return true;
          return false;
        },
        TimeoutMs);
  }

  std::unique_ptr<TChildProcess> Program;
  Window Client = 0;
};

TEST_P(THugeSizeTest, MemoryStaysBoundedPingsAreAnsweredAndThePixelsStayExact) {
  ASSERT_TRUE(RunXdotool({"mousemove", "--window", std::to_string(Client), "52", "436", "click", "1"}));
  ASSERT_TRUE(WaitUntil([&] { return ReadPixels(Client, {300, 200, 301, 201}) == std::vector<TPixel>{0x0000FF}; }))
      << "the scene never showed";
  const std::vector<TPixel> Before = ReadPixels(Client, ClientArea);
  XSelectInput(Probe, DefaultRootWindow(Probe), SubstructureNotifyMask);

  if (GetParam().Real) {
    XResizeWindow(Probe, Client, MaxClientSide, MaxClientSide);
  } else {
    XEvent E{};
    E.xconfigure.type = ConfigureNotify;
    E.xconfigure.event = E.xconfigure.window = Client;
    E.xconfigure.width = E.xconfigure.height = MaxClientSide;
    XSendEvent(Probe, Client, False, StructureNotifyMask, &E);
  }
  // Queued behind the resize: answered only once the program is done with it.
  EXPECT_TRUE(AnswersPing(1001, 2000)) << "no answer to a ping within 2 s";
  // The new framebuffer is made before the old one goes, and making it may send
  // the ping's answer on its way: the two may be seen together for a moment.
  EXPECT_TRUE(WaitUntil([&] { return SharedBytes(Program->Id()) <= ScreenBytes + FenceBytes; }))
      << SharedBytes(Program->Id()) << " bytes of shared memory held";
  EXPECT_LT(RssKb(Program->Id()), RssLimitKb);

  if (GetParam().Real) XResizeWindow(Probe, Client, 625, 458);
  EXPECT_TRUE(AnswersPing(1002, 2000));
  // Outside the cloud's rows, which go on changing.
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<TPixel> Now = ReadPixels(Client, ClientArea);
    if (Now.size() != Before.size()) return false;
    for (std::int32_t Y = 0; Y < ClientArea.Bottom; ++Y)
      for (std::int32_t X = 0; X < ClientArea.Right; ++X) {
        const std::size_t I = std::size_t(Y * ClientArea.Width() + X);
        if (!CloudBand.Contains(X, Y) && Now[I] != Before[I]) return false;
      }
    return true;
  })) << "the window does not show what it showed before";
  EXPECT_TRUE(Program->Running());
  EXPECT_EQ(Program->Stderr(), "");
}

const THugeCase HugeCases[] = {{"SentByAnotherClient", false}, {"RealResize", true}};

INSTANTIATE_TEST_SUITE_P(Requests, THugeSizeTest, ::testing::ValuesIn(HugeCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
