// The real program without a display, refused by one, and losing its X server
// while the cloud drifts: one clear line on stderr and exit code 1 each time,
// never a signal (so never a core dump).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/soak/RealProgram.h"
#include "tests/x11/XvfbServer.h"

namespace {

int LineCount(const std::string& S) { return int(std::count(S.begin(), S.end(), '\n')); }

// The program ended by itself with exit code 1 and said Needle in exactly one line.
::testing::AssertionResult EndedWithOneLine(TChildProcess& P, const std::string& Needle) {
  if (!P.WaitExit(10000)) return ::testing::AssertionFailure() << "still running";
  const int S = P.ExitStatus();
  if (WIFSIGNALED(S))
    return ::testing::AssertionFailure() << "ended by signal " << WTERMSIG(S) << (WCOREDUMP(S) ? " (core dumped)" : "");
  const std::string Err = P.Stderr();
  if (!WIFEXITED(S) || WEXITSTATUS(S) != 1) return ::testing::AssertionFailure() << "exit status " << S << ", stderr: " << Err;
  if (LineCount(Err) != 1 || Err.find(Needle) == std::string::npos || Err.rfind("sky: ", 0) != 0)
    return ::testing::AssertionFailure() << "stderr: \"" << Err << "\"";
  if (!P.Stdout().empty()) return ::testing::AssertionFailure() << "stdout: " << P.Stdout();
  return ::testing::AssertionSuccess();
}

struct TNoDisplay {
  const char* Name;
  std::optional<std::string> Display;
  const char* Message;
};

TEST(TProgramFaultTest, WithoutADisplayItSaysSoInOneLineAndExitsWith1) {
  const TNoDisplay Cases[] = {
      {"Unset", std::nullopt, "cannot open display: DISPLAY is not set"},
      {"Empty", std::string(), "cannot open display: DISPLAY is not set"},
      {"NoServerThere", std::string(":4091"), "cannot open display \":4091\""},
  };
  for (const TNoDisplay& C : Cases) {
    SCOPED_TRACE(C.Name);
    TChildProcess P({SKY_PROGRAM}, {{"DISPLAY", C.Display}});
    EXPECT_TRUE(EndedWithOneLine(P, C.Message));
  }
}

// A server that checks authorisation, and a client without the cookie.
TEST(TProgramFaultTest, ADisplayThatRefusesTheConnectionIsReportedInOneLine) {
  if (!TXvfbServer::Installed() || !ProgramInstalled("xauth")) GTEST_SKIP() << "needs Xvfb and xauth";
  char Dir[] = "/tmp/sky-fault-auth-XXXXXX";
  ASSERT_NE(mkdtemp(Dir), nullptr);
  const std::string Cookies = std::string(Dir) + "/server", Empty = std::string(Dir) + "/client";
  ASSERT_EQ(RunProgram({"xauth", "-q", "-f", Cookies, "add", ":0", ".", "5f1d2e3c4b5a69788796a5b4c3d2e1f0"}), 0);
  std::fclose(std::fopen(Empty.c_str(), "w"));
  {
    TXvfbServer Server;
    ASSERT_TRUE(Server.Start("640x480x24", "-auth " + Cookies));
    TChildProcess P({SKY_PROGRAM}, {{"DISPLAY", Server.Display()}, {"XAUTHORITY", Empty}});
    EXPECT_TRUE(EndedWithOneLine(P, "cannot open display \"" + Server.Display() + "\""));
  }
  unlink(Cookies.c_str());
  unlink(Empty.c_str());
  rmdir(Dir);
}

class TLostServerTest : public ::testing::TestWithParam<bool> {};

TEST_P(TLostServerTest, AServerKilledWhileTheCloudDriftsEndsItWithOneLineAndExitCode1) {
  if (!TXvfbServer::Installed() || !ProgramInstalled("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  TXvfbServer Server;
  ASSERT_TRUE(Server.Start("1024x768x24"));
  TChildProcess::TEnv Env;
  if (!GetParam()) Env.emplace_back("SKY_NO_SHM", "1");
  TRealProgram Program(SKY_PROGRAM, Server.Display(), Env);
  ASSERT_TRUE(Program.WaitWindow()) << Program.Process().Stderr();
  ASSERT_TRUE(Program.Press());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Program.AbandonProbe();
  Server.Kill();
  EXPECT_TRUE(EndedWithOneLine(Program.Process(),
                               "lost the connection to the X server on display \"" + Server.Display() + "\""));
}

INSTANTIATE_TEST_SUITE_P(SharedMemory, TLostServerTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "On" : "Off"; });

}  // namespace
