// A real form program (the application loop, a form and a button on the X11
// widget set) under openbox: its window, clicks by mouse and key, and closing.
#include "ProgramFixture.h"  // first: gtest before Xlib

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace {

class TFormProgramTest : public TProgramTest {
 protected:
  std::string ProgramPath() const override { return SKY_X11_CLICK_FORM; }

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

// With no delay a release and the next press often carry the same time stamp;
// the program is stopped meanwhile, so that it finds them all queued at once.
TEST_F(TFormProgramTest, ThreeHundredReturnTapsWithNoDelayClickThreeHundredTimes) {
  if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(RunXdotool({"windowactivate", "--sync", std::to_string(Client)}));
  std::vector<std::string> Args = {"key", "--delay", "0"};
  Args.insert(Args.end(), 300, "Return");
  Program->Signal(SIGSTOP);
  const bool Typed = RunXdotool(Args);
  Program->Signal(SIGCONT);
  ASSERT_TRUE(Typed);
  EXPECT_EQ(SettledClicks(300), 300);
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

class TFailingFormProgramTest : public TFormProgramTest {
 protected:
  std::vector<std::string> ProgramArguments() const override { return {"fail"}; }

  // Boxes shown so far; every press that reached the button also printed "click".
  int Boxes() {
    const std::string Out = Program->Stdout();
    int N = 0, Clicks = 0;
    for (std::size_t At = 0; (At = Out.find("box\n", At)) != std::string::npos; At += 4) ++N;
    for (std::size_t At = 0; (At = Out.find("click\n", At)) != std::string::npos; At += 6) ++Clicks;
    EXPECT_EQ(Out.size(), std::size_t(N) * 4 + std::size_t(Clicks) * 6) << "unexpected output: " << Out;
    return N;
  }
  // The program's viewable top-level windows: the main window and any error box.
  int Windows() { return ViewableClients(DefaultRootWindow(Probe)); }
  int ViewableClients(Window W) {
    int N = WindowPid(Probe, W) == long(Program->Id()) && Viewable(Probe, W);
    Window Root = 0, Parent = 0, *Children = nullptr;
    unsigned Count = 0;
    if (!XQueryTree(Probe, W, &Root, &Parent, &Children, &Count)) return N;
    for (unsigned I = 0; I < Count; ++I) N += ViewableClients(Children[I]);
    if (Children) XFree(Children);
    return N;
  }
};

// Held for 1.5 s, past the repeat delay: the repeats reach the box the first
// press opened (it has the focus) and must neither answer it nor, once it is
// gone, press the button again.
TEST_F(TFailingFormProgramTest, ReturnHeldOnAFailingButtonOpensOneBoxUntilReleased) {
  if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(RunXdotool({"windowactivate", "--sync", std::to_string(Client)}));
  ASSERT_TRUE(RunXdotool({"keydown", "Return", "sleep", "1.5", "keyup", "Return"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Boxes(), 1);
  EXPECT_EQ(Windows(), 2) << "the box is still up";

  // A new press answers the box with OK; the next one on the button opens
  // another, and Escape there is Cancel.
  ASSERT_TRUE(RunXdotool({"key", "Return"}));
  ASSERT_TRUE(WaitUntil([&] { return Windows() == 1; })) << "the box was not answered";
  ASSERT_TRUE(RunXdotool({"windowactivate", "--sync", std::to_string(Client), "key", "Return"}));
  ASSERT_TRUE(WaitUntil([&] { return Boxes() == 2 && Windows() == 2; }));
  ASSERT_TRUE(RunXdotool({"key", "Escape"}));
  ASSERT_TRUE(Program->WaitExit(5000));
  EXPECT_TRUE(WIFEXITED(Program->ExitStatus()) && WEXITSTATUS(Program->ExitStatus()) == 1);
  EXPECT_EQ(Boxes(), 2);
}

// The main window destroyed by another client under the error box: once the
// box is answered the program ends, as it does for a main window lost
// without a box (exit code 0; Cancel still ends it with 1).
TEST_F(TFailingFormProgramTest, AMainWindowDestroyedUnderTheErrorBoxEndsTheProgramOnceTheBoxIsAnswered) {
  if (!ProgramInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(RunXdotool({"windowactivate", "--sync", std::to_string(Client), "key", "Return"}));
  ASSERT_TRUE(WaitUntil([&] { return Boxes() == 1 && Windows() == 2; })) << "no error box";
  XDestroyWindow(Probe, Client);
  XSync(Probe, False);
  ASSERT_TRUE(WaitUntil([&] { return Windows() == 1; }));
  const Window Box = FindWindowOfProcess(Probe, DefaultRootWindow(Probe), Program->Id());
  ASSERT_NE(Box, 0u);
  EXPECT_TRUE(Program->Running()) << "ended before the box was answered";
  ASSERT_TRUE(RunXdotool({"windowactivate", "--sync", std::to_string(Box), "key", "Return"}));
  EXPECT_TRUE(EndsWithExitCode0()) << "wait status " << Program->ExitStatus() << "; stderr: " << Program->Stderr();
  EXPECT_EQ(Program->Stderr(), "");
}

}  // namespace
