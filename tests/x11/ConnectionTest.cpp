// A display that is lost, while idle or animating, ends the program with one
// line on stderr and exit code 1. (A display that cannot be had at all is the
// real program's test, tests/faults/ProgramFaultTest.cpp.)
#include "X11Fixture.h"  // first: gtest before Xlib

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

int LineCount(const std::string& S) { return int(std::count(S.begin(), S.end(), '\n')); }

class TLostConnectionTest : public TX11Test {
 protected:
  bool ConnectInProcess() const override { return false; }
};

// A screen number the server has not, negative ones included, is the same
// refusal as a display that cannot be reached.
TEST_F(TLostConnectionTest, AScreenTheDisplayHasNotIsRefusedInOneLine) {
  for (const char* Screen : {".-1", ".-2147483648", ".1", ".99999999999"}) {
    SCOPED_TRACE(Screen);
    const std::string Name = Server.Display() + Screen;
    TChildProcess Probe({SKY_X11_PROBE}, {{"DISPLAY", Name}});
    ASSERT_TRUE(Probe.WaitExit(10000));
    ASSERT_TRUE(WIFEXITED(Probe.ExitStatus())) << "ended by signal " << WTERMSIG(Probe.ExitStatus());
    EXPECT_EQ(WEXITSTATUS(Probe.ExitStatus()), 1);
    const std::string Err = Probe.Stderr();
    EXPECT_EQ(LineCount(Err), 1) << Err;
    EXPECT_NE(Err.find("cannot open display \"" + Name + "\""), std::string::npos) << Err;
  }
}

TEST_F(TLostConnectionTest, ServerGoneMidRunEndsWithOneLineAndExitCode1) {
  for (const char* Mode : {"idle", "animate"}) {
    SCOPED_TRACE(Mode);
    if (std::string(Mode) == "animate") {
      ASSERT_TRUE(Server.Start("640x480x24"));
    }
    TChildProcess Probe({SKY_X11_PROBE, Mode}, {{"DISPLAY", Server.Display()}});
    ASSERT_TRUE(Probe.WaitForOutput("window ", 10000)) << Probe.Stderr();
    Server.Kill();
    ASSERT_TRUE(Probe.WaitExit(10000)) << "still running after the server died";
    ASSERT_TRUE(WIFEXITED(Probe.ExitStatus())) << "ended by signal " << WTERMSIG(Probe.ExitStatus());
    EXPECT_EQ(WEXITSTATUS(Probe.ExitStatus()), 1);
    const std::string Err = Probe.Stderr();
    EXPECT_EQ(LineCount(Err), 1) << Err;
    EXPECT_NE(Err.find("lost the connection to the X server on display \"" + Server.Display() + "\""),
              std::string::npos)
        << Err;
  }
}

}  // namespace
