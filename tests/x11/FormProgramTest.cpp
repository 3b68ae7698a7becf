// A real form program (the application loop, a form and a button on the X11
// widget set) under openbox: its window, clicks by mouse and key, and closing.
#include "X11Fixture.h"  // first: gtest before Xlib

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace {

class TFormProgramTest : public TX11Test {
 protected:
  bool WithWindowManager() const override { return true; }
  bool ConnectInProcess() const override { return false; }

  void SetUp() override {
    TX11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Windows come and go while the tree is searched.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    Probe = XOpenDisplay(Server.Display().c_str());
    ASSERT_NE(Probe, nullptr);
    Program = std::make_unique<TChildProcess>(std::vector<std::string>{SKY_X11_CLICK_FORM},
                                              TChildProcess::TEnv{{"DISPLAY", Server.Display()}});
    ASSERT_TRUE(WaitUntil([&] { return (Client = FindClient(DefaultRootWindow(Probe))) != 0; }))
        << "the program's window did not appear; stderr: " << Program->Stderr();
    ASSERT_TRUE(WaitUntil([&] { return Mapped(Client) && FrameOf(Client) != Client; }));
  }
  void TearDown() override {
    Program.reset();
    TX11Test::TearDown();
  }

  static bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 5000) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Done()) {
      if (std::chrono::steady_clock::now() >= End) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // The program's client window: the one whose _NET_WM_PID is the program's.
  Window FindClient(Window W) {
    if (Property32(W, "_NET_WM_PID") == std::vector<long>{long(Program->Id())}) return W;
    Window Root = 0, Parent = 0, *Children = nullptr;
    unsigned Count = 0;
    if (!XQueryTree(Probe, W, &Root, &Parent, &Children, &Count)) return 0;
    Window Found = 0;
    for (unsigned I = 0; I < Count && !Found; ++I) Found = FindClient(Children[I]);
    if (Children) XFree(Children);
    return Found;
  }
  Window FrameOf(Window W) {
    for (;;) {
      Window Root = 0, Parent = 0, *Children = nullptr;
      unsigned Count = 0;
      if (!XQueryTree(Probe, W, &Root, &Parent, &Children, &Count)) return 0;
      if (Children) XFree(Children);
      if (Parent == Root) return W;
      W = Parent;
    }
  }
  bool Mapped(Window W) {
    XWindowAttributes A{};
    return XGetWindowAttributes(Probe, W, &A) && A.map_state == IsViewable;
  }
  TPoint RootPosition(Window W) {
    int X = 0, Y = 0;
    Window Child = 0;
    XTranslateCoordinates(Probe, W, DefaultRootWindow(Probe), 0, 0, &X, &Y, &Child);
    return {X, Y};
  }
  int Clicks() {
    const std::string Out = Program->Stdout();
    int N = 0;
    for (std::size_t At = 0; (At = Out.find("click\n", At)) != std::string::npos; At += 6) ++N;
    EXPECT_EQ(Out.size(), std::size_t(N) * 6) << "unexpected output: " << Out;
    return N;
  }
  // Clicks seen once they have stopped coming for a moment.
  int SettledClicks(int Expected) {
    WaitUntil([&] { return Clicks() >= Expected; }, 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return Clicks();
  }
  bool EndsWithExitCode0() {
    if (!Program->WaitExit(5000)) return false;
    return WIFEXITED(Program->ExitStatus()) && WEXITSTATUS(Program->ExitStatus()) == 0;
  }

  std::unique_ptr<TChildProcess> Program;
  Window Client = 0;
};

TEST_F(TFormProgramTest, WindowHasTheLayoutsGeometryAndTitle) {
  const TPoint Frame = RootPosition(FrameOf(Client));
  EXPECT_EQ(Frame, (TPoint{120, 90}));
  XWindowAttributes A{};
  XGetWindowAttributes(Probe, Client, &A);
  EXPECT_EQ(std::make_pair(A.width, A.height), std::make_pair(300, 200));
  EXPECT_EQ(PropertyText(Client, "WM_NAME"), "Click Test");
  EXPECT_EQ(PropertyText(Client, "_NET_WM_NAME"), "Click Test");
  EXPECT_EQ(PropertyText(Client, "WM_CLASS"), std::string("x11_click_form\0Sky\0", 19));
  EXPECT_EQ(Program->Stdout(), "");
}

TEST_F(TFormProgramTest, EachMouseClickOnTheButtonClicksOnce) {
  if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const std::string Id = std::to_string(Client);
  ASSERT_TRUE(RunXdotool({"mousemove", "--window", Id, "57", "162", "click", "1"}));
  EXPECT_EQ(SettledClicks(1), 1);
  ASSERT_TRUE(RunXdotool({"click", "1", "click", "1"}));
  EXPECT_EQ(SettledClicks(3), 3);
  // Outside the button, and a press dragged off it before the release: no click.
  ASSERT_TRUE(RunXdotool({"mousemove", "--window", Id, "200", "50", "click", "1"}));
  ASSERT_TRUE(RunXdotool({"mousemove", "--window", Id, "57", "162", "mousedown", "1", "mousemove",
                          "--window", Id, "200", "50", "mouseup", "1"}));
  EXPECT_EQ(SettledClicks(3), 3);
}

TEST_F(TFormProgramTest, SpaceAndReturnOnTheFocusedButtonClickOncePerPress) {
  if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(RunXdotool({"windowactivate", "--sync", std::to_string(Client)}));
  ASSERT_TRUE(RunXdotool({"key", "space"}));
  EXPECT_EQ(SettledClicks(1), 1);
  ASSERT_TRUE(RunXdotool({"key", "Return", "space"}));
  EXPECT_EQ(SettledClicks(3), 3);
  // Held past the repeat delay: still one click.
  ASSERT_TRUE(RunXdotool({"keydown", "space", "sleep", "1.2", "keyup", "space"}));
  EXPECT_EQ(SettledClicks(4), 4);
}

TEST_F(TFormProgramTest, DeleteWindowMessageEndsTheProgramWithExitCode0) {
  SendProtocolMessage(Client, "WM_DELETE_WINDOW");
  EXPECT_TRUE(EndsWithExitCode0()) << Program->Stderr();
  EXPECT_EQ(Program->Stdout(), "");
  EXPECT_EQ(Program->Stderr(), "");
}

TEST_F(TFormProgramTest, AltF4EndsTheProgramWithExitCode0) {
  if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(RunXdotool({"windowactivate", "--sync", std::to_string(Client)}));
  // Openbox may still be taking the focus in when the first key comes: retry.
  for (int Try = 0; Try < 3 && !Program->WaitExit(0); ++Try) {
    ASSERT_TRUE(RunXdotool({"key", "alt+F4"}));
    Program->WaitExit(1500);
  }
  EXPECT_TRUE(EndsWithExitCode0()) << Program->Stderr();
  EXPECT_EQ(Program->Stdout(), "");
}

}  // namespace
