// The real program under load on a private Xvfb with openbox: the cloud
// drifts while xdotool clicks the button and presses Space, another window is
// mapped over it and taken away, and the window is resized up and down and
// minimised and restored. No X error, RSS grows by less than 1 MB, the open
// files stay the same, and WM_DELETE_WINDOW still ends it with exit code 0.
//   SKY_SOAK_SECONDS (default 10; 60 for the full run) sets the length; the
//   events scale with it (500 clicks and 200 Space presses a minute).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dirent.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "harness/RealProgram.h"
#include "harness/WaitUntil.h"
#include "harness/XvfbServer.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;  // freed memory waits in quarantine, so RSS says nothing
#else
constexpr bool Sanitized = false;
#endif

namespace {

struct TUsage {
  long RssKb = -1;
  int Fds = -1;
};

TUsage Usage(pid_t Pid) {
  TUsage U;
  std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Line; std::getline(In, Line);)
    if (Line.rfind("VmRSS:", 0) == 0) U.RssKb = std::atol(Line.c_str() + 6);
  if (DIR* Fds = opendir(("/proc/" + std::to_string(Pid) + "/fd").c_str())) {
    U.Fds = 0;
    while (dirent* E = readdir(Fds))
      if (E->d_name[0] != '.') ++U.Fds;
    closedir(Fds);
  }
  return U;
}

void Sleep(int Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }

// Where W's top-left corner is on the screen.
std::pair<int, int> RootPosition(Display* D, Window W) {
  int X = 0, Y = 0;
  Window Child = 0;
  XTranslateCoordinates(D, W, DefaultRootWindow(D), 0, 0, &X, &Y, &Child);
  return {X, Y};
}

// A plain window over the program's (placed by us, not the window manager),
// mapped for a moment and taken away.
void CoverAndUncover(Display* D, int X, int Y) {
  XSetWindowAttributes A{};
  A.override_redirect = True;
  A.background_pixel = 0x808080;
  const Window W = XCreateWindow(D, DefaultRootWindow(D), X, Y, 400, 300, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &A);
  XMapRaised(D, W);
  XSync(D, False);
  Sleep(120);
  XDestroyWindow(D, W);
  XSync(D, False);
}

TEST(TX11SoakTest, DriftUnderClicksKeysCoveringResizingAndMinimisingStaysClean) {
  if (!TXvfbServer::Installed() || !ProgramInstalled("openbox") || !ProgramInstalled("xdotool"))
    GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
  const char* Env = std::getenv("SKY_SOAK_SECONDS");
  const int Seconds = Env && *Env ? std::max(1, std::atoi(Env)) : 10;
  const int Clicks = 500 * Seconds / 60, Spaces = 200 * Seconds / 60;
  constexpr int Rounds = 10;  // each round does a tenth of the events and one of each disturbance

  TXvfbServer Server;
  ASSERT_TRUE(Server.Start("1280x1024x24"));
  ASSERT_TRUE(Server.StartWindowManager());
  TRealProgram Program(SKY_PROGRAM, Server.Display());
  ASSERT_TRUE(Program.WaitWindow()) << Program.Process().Stderr();
  ASSERT_TRUE(Program.Press()) << "the first press did not paint the sky";
  Sleep(1000);
  const TUsage Before = Usage(Program.Pid());
  ASSERT_GT(Before.RssKb, 0);
  const std::string Id = std::to_string(Program.Client());
  const std::string D = Server.Display();
  const auto Home = RootPosition(Program.Probe(), Program.Client());

  const auto Start = std::chrono::steady_clock::now();
  for (int Round = 0; Round < Rounds; ++Round) {
    const auto RoundEnd = Start + std::chrono::milliseconds(Seconds * 1000 * (Round + 1) / Rounds);
    const int RoundClicks = Clicks * (Round + 1) / Rounds - Clicks * Round / Rounds;
    const int RoundSpaces = Spaces * (Round + 1) / Rounds - Spaces * Round / Rounds;
    if (RoundClicks > 0) {
      ASSERT_TRUE(Xdotool(D, {"mousemove", "--window", Id, "52", "436", "click", "--repeat",
                              std::to_string(RoundClicks), "--delay", "15", "1"}));
    }
    if (RoundSpaces > 0) {
      Xdotool(D, {"windowactivate", "--sync", Id});
      ASSERT_TRUE(Xdotool(D, {"key", "--repeat", std::to_string(RoundSpaces), "--delay", "15", "space"}));
    }
    CoverAndUncover(Program.Probe(), 300 + Round * 20, 200);
    const bool Larger = Round % 2 == 0;
    ASSERT_TRUE(Xdotool(D, {"windowsize", Id, Larger ? "900" : "300", Larger ? "700" : "200"}));
    Sleep(150);
    ASSERT_TRUE(Xdotool(D, {"windowsize", Id, "625", "458"}));
    ASSERT_TRUE(Xdotool(D, {"windowminimize", "--sync", Id}));
    Sleep(100);
    ASSERT_TRUE(Xdotool(D, {"windowactivate", "--sync", Id}));
    // The next clicks are aimed at where the window is: it must be back in its place.
    ASSERT_TRUE(WaitUntil([&] { return RootPosition(Program.Probe(), Program.Client()) == Home; }, 10000))
        << "the restored window did not come back to its place";
    ASSERT_TRUE(Program.Process().Running()) << Program.Process().Stderr();
    std::this_thread::sleep_until(RoundEnd);
  }

  // Still drawing: a press paints the sky again.
  EXPECT_TRUE(Program.Press()) << "the last press did not paint the sky";
  Sleep(500);
  const TUsage After = Usage(Program.Pid());
  EXPECT_EQ(After.Fds, Before.Fds) << "open files";
  const long Growth = After.RssKb - Before.RssKb;
  std::printf("%d s, %d clicks, %d Space presses, %d rounds of covering, resizing and minimising: RSS %ld -> %ld kB (%+ld kB), open files %d -> %d\n",
              Seconds, Clicks, Spaces, Rounds, Before.RssKb, After.RssKb, Growth, Before.Fds, After.Fds);
  if (!Sanitized) {
    EXPECT_LT(Growth, 1024) << "RSS grew from " << Before.RssKb << " to " << After.RssKb << " kB";
  }

  Program.SendDeleteWindow();
  ASSERT_TRUE(Program.WaitExit(10000)) << "no exit after WM_DELETE_WINDOW";
  EXPECT_TRUE(WIFEXITED(Program.ExitStatus()) && WEXITSTATUS(Program.ExitStatus()) == 0)
      << "wait status " << Program.ExitStatus();
  EXPECT_EQ(Program.Process().Stderr(), "");
  EXPECT_EQ(Program.Process().Stdout(), "");
}

}  // namespace
