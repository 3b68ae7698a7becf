// The Wayland widget set's faults, each ending the program with one line and
// exit code 1: a compositor that takes the connection and never answers (the
// start-up's 10 s bound), and a buffer that cannot be made (a file size limit
// below the window's pixels).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "harness/ChildProcess.h"
#include "harness/SwayCompositor.h"
#include "harness/WaitUntil.h"

namespace {

::testing::AssertionResult EndedWithOneLine(TChildProcess& P, const std::string& Start) {
  if (!P.WaitExit(60000)) return ::testing::AssertionFailure() << "still running";
  const int S = P.ExitStatus();
  const std::string Err = P.Stderr();
  if (!WIFEXITED(S) || WEXITSTATUS(S) != 1) return ::testing::AssertionFailure() << "status " << S << ": " << Err;
  if (Err.rfind(Start, 0) != 0 || Err.find('\n') != Err.size() - 1)
    return ::testing::AssertionFailure() << "stderr: \"" << Err << "\"";
  return ::testing::AssertionSuccess();
}

TEST(TWaylandFaultTest, ACompositorThatNeverAnswersEndsTheStartUpWithOneLine) {
  char Dir[] = "/tmp/sky-silent-compositor-XXXXXX";
  ASSERT_NE(mkdtemp(Dir), nullptr);
  const std::string Path = std::string(Dir) + "/wayland-silent";
  const int Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  std::strncpy(Address.sun_path, Path.c_str(), sizeof Address.sun_path - 1);
  ASSERT_EQ(bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
  ASSERT_EQ(listen(Listener, 4), 0);  // takes the connection, reads nothing, answers nothing
  TChildProcess P({SKY_PROGRAM}, {{"WAYLAND_DISPLAY", Path}, {"WAYLAND_SOCKET", std::nullopt},
                                  {"DISPLAY", std::nullopt}, {"SKY_WIDGET_SET", std::nullopt}});
  EXPECT_TRUE(EndedWithOneLine(P, "sky: the Wayland compositor \"" + Path + "\" did not answer"));
  EXPECT_NE(P.Stderr().find("within 10 seconds"), std::string::npos) << P.Stderr();
  close(Listener);
  unlink(Path.c_str());
  rmdir(Dir);
}

TEST(TWaylandFaultTest, ABufferThatCannotBeMadeEndsTheProgramWithOneLine) {
  if (!TSwayCompositor::Installed()) GTEST_SKIP() << "needs sway, wayvnc, grim and wtype";
  TSwayCompositor Sway;
  std::string Why;
  ASSERT_TRUE(Sway.Start(Why)) << Why;
  // Files (memory files too) of at most 512 kB, and the signal a larger one raises ignored.
  TChildProcess P({"sh", "-c", "ulimit -f 1000 && trap '' XFSZ && exec \"$0\"", SKY_PROGRAM}, Sway.ClientEnv());
  EXPECT_TRUE(EndedWithOneLine(P, "sky: cannot make a 625 x 458 buffer for the Wayland compositor: ftruncate: "));
}

}  // namespace
