/*
 * Runs the program under test as a child process, finds its window by process id through the
 * test's own connection, and judges its end by the wait status.
 */
#include "ProgramFixture.h"

#include <sys/wait.h>

void TProgramTest::SetUp() {
  TX11Test::SetUp();
  // A skip or failed ASSERT in the base only returns from the base's SetUp, so this one must stop
  // by itself.
  if (IsSkipped() || HasFatalFailure()) return;
  IgnoreXErrors();
  Probe = XOpenDisplay(Server.Display().c_str());
  ASSERT_NE(Probe, nullptr);
  std::vector<std::string> Argv = {ProgramPath()};
  for (const std::string& A : ProgramArguments()) Argv.push_back(A);
  Program = std::make_unique<TChildProcess>(Argv, TChildProcess::TEnv{{"DISPLAY", Server.Display()}});
  ASSERT_TRUE(WaitUntil([&] {
    return (Client = FindWindowOfProcess(Probe, DefaultRootWindow(Probe), Program->Id())) != 0;
  })) << "the program's window did not appear; stderr: " << Program->Stderr();
  ASSERT_TRUE(WaitUntil([&] { return Viewable(Probe, Client) && FrameOf(Client) != Client; }));
}

void TProgramTest::TearDown() {
  Program.reset();
  TX11Test::TearDown();
}

TPoint TProgramTest::RootPosition(Window W) {
  int X = 0, Y = 0;
  Window Child = 0;
  // Maps W's own corner (0, 0), inside any frame around it.
  XTranslateCoordinates(Probe, W, DefaultRootWindow(Probe), 0, 0, &X, &Y, &Child);
  return {X, Y};
}

bool TProgramTest::EndsWithExitCode0(int TimeoutMs) {
  if (!Program->WaitExit(TimeoutMs)) return false;
  // Death by a signal leaves no exit code and counts as failure.
  return WIFEXITED(Program->ExitStatus()) && WEXITSTATUS(Program->ExitStatus()) == 0;
}
