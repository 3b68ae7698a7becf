#include "ProgramFixture.h"

#include <sys/wait.h>

#include <chrono>
#include <thread>

void TProgramTest::SetUp() {
  TX11Test::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  // Windows come and go while the tree is searched.
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  Probe = XOpenDisplay(Server.Display().c_str());
  ASSERT_NE(Probe, nullptr);
  std::vector<std::string> Argv = {ProgramPath()};
  for (const std::string& A : ProgramArguments()) Argv.push_back(A);
  Program = std::make_unique<TChildProcess>(Argv, TChildProcess::TEnv{{"DISPLAY", Server.Display()}});
  ASSERT_TRUE(WaitUntil([&] { return (Client = FindClient(DefaultRootWindow(Probe))) != 0; }))
      << "the program's window did not appear; stderr: " << Program->Stderr();
  ASSERT_TRUE(WaitUntil([&] { return Mapped(Client) && FrameOf(Client) != Client; }));
}

void TProgramTest::TearDown() {
  Program.reset();
  TX11Test::TearDown();
}

bool TProgramTest::WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Done()) {
    if (std::chrono::steady_clock::now() >= End) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

Window TProgramTest::FindClient(Window W) {
  if (Property32(W, "_NET_WM_PID") == std::vector<long>{long(Program->Id())}) return W;
  Window Root = 0, Parent = 0, *Children = nullptr;
  unsigned Count = 0;
  if (!XQueryTree(Probe, W, &Root, &Parent, &Children, &Count)) return 0;
  Window Found = 0;
  for (unsigned I = 0; I < Count && !Found; ++I) Found = FindClient(Children[I]);
  if (Children) XFree(Children);
  return Found;
}

bool TProgramTest::Mapped(Window W) {
  XWindowAttributes A{};
  return XGetWindowAttributes(Probe, W, &A) && A.map_state == IsViewable;
}

TPoint TProgramTest::RootPosition(Window W) {
  int X = 0, Y = 0;
  Window Child = 0;
  XTranslateCoordinates(Probe, W, DefaultRootWindow(Probe), 0, 0, &X, &Y, &Child);
  return {X, Y};
}

bool TProgramTest::EndsWithExitCode0(int TimeoutMs) {
  if (!Program->WaitExit(TimeoutMs)) return false;
  return WIFEXITED(Program->ExitStatus()) && WEXITSTATUS(Program->ExitStatus()) == 0;
}
