// The real program picks its widget set when it starts, each rule on a
// private sway and a private Xvfb: where its window appears, or the one line
// it ends with.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <optional>
#include <string>

#include "harness/ChildProcess.h"
#include "harness/RealProgram.h"
#include "harness/SwayCompositor.h"
#include "harness/WaitUntil.h"
#include "harness/XvfbServer.h"

namespace {

// Runs the program once for each row of a table, in an environment built from that row, and checks
// what became of it. A row expects a window in sway's tree, a window on Xvfb with nothing on
// stderr, or exit status 1 with one line of error. The rows share one sway and one Xvfb, started
// before the first row, so what differs between them is the environment.
enum class TOutcome { Wayland, X11, Error };

struct TCase {
  const char* Name;
  bool CompositorNamed;  // WAYLAND_DISPLAY names the running sway; else a socket where none listens
  bool DisplaySet;       // DISPLAY names the running Xvfb
  const char* Forced;    // SKY_WIDGET_SET
  TOutcome Outcome;
  // Compared as a prefix of stderr, so a row may stop before text that varies; rows that expect a
  // window leave it null.
  const char* Message;   // the one line, for an error
  const char* Socket = nullptr;  // WAYLAND_SOCKET
};

TEST(TWidgetSetChoiceProgramTest, EachRuleStartsTheProgramWhereItSays) {
  if (!TSwayCompositor::Installed() || !TXvfbServer::Installed()) GTEST_SKIP() << "needs sway and Xvfb";
  TSwayCompositor Sway;
  std::string Why;
  ASSERT_TRUE(Sway.Start(Why)) << Why;
  TXvfbServer Xvfb;
  ASSERT_TRUE(Xvfb.Start());
  const TCase Cases[] = {
      {"ACompositorThatAnswersComesFirst", true, true, nullptr, TOutcome::Wayland, nullptr},
      {"ARefusingCompositorFallsBackToX11Silently", false, true, nullptr, TOutcome::X11, nullptr},
      {"ForcedX11", true, true, "x11", TOutcome::X11, nullptr},
      {"ForcedWayland", true, false, "wayland", TOutcome::Wayland, nullptr},
      {"ForcedWaylandThatRefusesIsTheError", false, true, "wayland", TOutcome::Error,
       "sky: cannot connect to the Wayland compositor \"wayland-sky-none\""},
      {"AHandedOverSocketThatIsNoneFallsBackToX11", false, true, nullptr, TOutcome::X11, nullptr, "99"},
      {"NothingAnswers", false, false, nullptr, TOutcome::Error,
       "sky: no window system to show the windows on: the Wayland compositor at \""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TChildProcess::TEnv Env = Sway.ClientEnv();
    if (!C.CompositorNamed) Env.push_back({"WAYLAND_DISPLAY", "wayland-sky-none"});
    Env.push_back({"DISPLAY", C.DisplaySet ? std::optional<std::string>(Xvfb.Display()) : std::nullopt});
    Env.push_back({"SKY_WIDGET_SET", C.Forced ? std::optional<std::string>(C.Forced) : std::nullopt});
    if (C.Socket) Env.push_back({"WAYLAND_SOCKET", C.Socket});
    switch (C.Outcome) {
      case TOutcome::Wayland: {
        TChildProcess P({SKY_PROGRAM}, Env);
        TSwayWindow W;
        EXPECT_TRUE(WaitUntil([&] { return FindSwayWindow(Sway.Tree(), "sky", W); }, 20000)) << P.Stderr();
        break;
      }
      case TOutcome::X11: {
        TRealProgram P(SKY_PROGRAM, Xvfb.Display(), Env);
        EXPECT_TRUE(P.WaitWindow(20000)) << P.Process().Stderr();
        EXPECT_EQ(P.Process().Stderr(), "");
        break;
      }
      case TOutcome::Error: {
        TChildProcess P({SKY_PROGRAM}, Env);
        // The status means something only after the exit, so a program still running ends the
        // whole test here, later rows included.
        ASSERT_TRUE(P.WaitExit(20000));
        // A death by a signal has no exit code, hence WIFEXITED first.
        EXPECT_TRUE(WIFEXITED(P.ExitStatus()) && WEXITSTATUS(P.ExitStatus()) == 1) << P.ExitStatus();
        const std::string Err = P.Stderr();
        EXPECT_EQ(Err.rfind(C.Message, 0), 0u) << Err;
        // The first newline must be the last character: in "ab\n" it is at 2 and the size is 3.
        // Empty output would match too, as npos equals 0 - 1, but the prefix check fails it.
        EXPECT_EQ(Err.find('\n'), Err.size() - 1) << Err;
        break;
      }
    }
  }
}

}  // namespace
