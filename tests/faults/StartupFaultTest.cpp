// The real program's start-up when it is started without standard descriptors,
// on a server that stops answering, one that refuses it with a hostile reason,
// and screens whose only TrueColor visuals are missing or have an alpha channel.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "FakeXServer.h"
#include "harness/RealProgram.h"
#include "harness/XvfbServer.h"

namespace {

// The program ended by itself with exit code 1, having written exactly Line on
// stderr and nothing on stdout.
::testing::AssertionResult EndedWithLine(TChildProcess& P, const std::string& Line, int TimeoutMs = 10000) {
  if (!P.WaitExit(TimeoutMs)) return ::testing::AssertionFailure() << "still running";
  const int S = P.ExitStatus();
  if (!WIFEXITED(S) || WEXITSTATUS(S) != 1)
    return ::testing::AssertionFailure() << "wait status " << S << ", stderr: " << P.Stderr();
  if (P.Stderr() != Line) return ::testing::AssertionFailure() << "stderr: \"" << P.Stderr() << "\"";
  if (!P.Stdout().empty()) return ::testing::AssertionFailure() << "stdout: " << P.Stdout();
  return ::testing::AssertionSuccess();
}

// A fontconfig configuration without fonts: the program warns on stderr as it
// draws its button, in the middle of talking to the server.
class TNoFonts {
 public:
  TNoFonts() {
    char Name[] = "/tmp/sky-no-fonts-XXXXXX";
    const int Fd = mkstemp(Name);
    Path = Name;
    const char Text[] = "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    if (Fd >= 0) {
      (void)!write(Fd, Text, sizeof Text - 1);
      close(Fd);
    }
  }
  ~TNoFonts() { unlink(Path.c_str()); }
  std::string Path;
};

struct TClosedCase {
  const char* Name;
  const char* Redirections;  // for sh: the descriptors the program starts without
  bool StderrOpen;
};

TEST(TStartupFaultTest, StartedWithoutStandardDescriptorsItShowsItsWindowAndItsWarningsStayOutOfTheConnection) {
  if (!TXvfbServer::Installed() || !ProgramInstalled("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  const TClosedCase Cases[] = {
      {"Stdin", "<&-", true},
      {"Stdout", ">&-", true},
      {"Stderr", "2>&-", false},
      {"StdoutAndStderr", ">&- 2>&-", false},
      {"All", "<&- >&- 2>&-", false},
  };
  TNoFonts NoFonts;
  for (const TClosedCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TXvfbServer Server;
    ASSERT_TRUE(Server.Start("1024x768x24"));
    // The shell stays the program's parent, so the program's own exit code comes back.
    TRealProgram Program(SKY_PROGRAM, Server.Display(), {{"FONTCONFIG_FILE", NoFonts.Path}},
                         {"sh", "-c", std::string("\"$0\" ") + C.Redirections + "; exit $?"});
    ASSERT_TRUE(Program.WaitWindow()) << Program.Process().Stderr();
    EXPECT_TRUE(Program.Press());
    Program.SendDeleteWindow();
    ASSERT_TRUE(Program.WaitExit(10000));
    EXPECT_TRUE(WIFEXITED(Program.ExitStatus()) && WEXITSTATUS(Program.ExitStatus()) == 0)
        << "wait status " << Program.ExitStatus();
    const std::string Err = Program.Process().Stderr();
    if (C.StderrOpen)
      EXPECT_EQ(Err.rfind("sky: no font found", 0), 0u) << Err;
    else
      EXPECT_EQ(Err, "");
  }
}

std::string NoAnswerLine(const std::string& Display) {
  return "sky: the X server on display \"" + Display + "\" did not answer within 10 seconds\n";
}

// Three servers fall silent at different moments of the start-up, while a
// fourth program starts normally and must outlive the bound.
TEST(TStartupFaultTest, AServerThatStopsAnsweringBeforeTheWindowIsMappedEndsItWithOneLine) {
  if (!TXvfbServer::Installed()) GTEST_SKIP() << "needs Xvfb";
  TXvfbServer Real;
  ASSERT_TRUE(Real.Start("1024x768x24"));
  using TStop = TFakeXScript::TStop;
  struct TSilence {
    const char* Name;
    TFakeXScript Script;
  } Cases[] = {
      {"FromTheStart", {}},
      {"AfterTheSetup", {TFakeXScript::TMode::Relay, 0, "", Real.Display(), TStop::AfterSetup, {}}},
      // The first sync: the shared memory's attach while the first window is made.
      {"WhileTheFirstWindowIsMade", {TFakeXScript::TMode::Relay, 0, "", Real.Display(), TStop::AtFirstSync, {}}},
      {"AtTheMapRequest", {TFakeXScript::TMode::Relay, 0, "", Real.Display(), TStop::AtFirstMap, {}}},
  };
  std::vector<std::unique_ptr<TFakeXServer>> Servers;
  std::vector<std::unique_ptr<TChildProcess>> Programs;
  for (const TSilence& C : Cases) {
    Servers.push_back(std::make_unique<TFakeXServer>(C.Script));
    ASSERT_FALSE(Servers.back()->Display().empty()) << "no free display number";
    Programs.push_back(std::make_unique<TChildProcess>(std::vector<std::string>{SKY_PROGRAM},
                                                       TChildProcess::TEnv{{"DISPLAY", Servers.back()->Display()}}));
  }
  TRealProgram Normal(SKY_PROGRAM, Real.Display());
  ASSERT_TRUE(Normal.WaitWindow()) << Normal.Process().Stderr();
  using TClock = std::chrono::steady_clock;
  const TClock::time_point End = TClock::now() + std::chrono::seconds(40);  // for all of them together
  for (std::size_t I = 0; I < Programs.size(); ++I) {
    SCOPED_TRACE(Cases[I].Name);
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(End - TClock::now()).count();
    EXPECT_TRUE(EndedWithLine(*Programs[I], NoAnswerLine(Servers[I]->Display()), int(std::max<long>(Left, 0))));
  }
  EXPECT_TRUE(Normal.Process().Running() && !Normal.WaitExit(0)) << "the bound ended a program that had started";
  Normal.SendDeleteWindow();
  ASSERT_TRUE(Normal.WaitExit(10000));
  EXPECT_TRUE(WIFEXITED(Normal.ExitStatus()) && WEXITSTATUS(Normal.ExitStatus()) == 0);
  EXPECT_EQ(Normal.Process().Stderr(), "");
}

// Xlib's own report of a broken connection, made inside XOpenDisplay, goes
// into the pipe that keeps a refusal's text off the terminal: the program
// must say it itself.
TEST(TStartupFaultTest, AConnectionThatClosesDuringTheStartUpEndsItWithOneLine) {
  if (!TXvfbServer::Installed()) GTEST_SKIP() << "needs Xvfb";
  TXvfbServer Real;
  ASSERT_TRUE(Real.Start("640x480x24"));
  using TStop = TFakeXScript::TStop;
  for (const TStop Stop : {TStop::CloseAfterSetup, TStop::CloseAtFirstMap}) {
    SCOPED_TRACE(Stop == TStop::CloseAfterSetup ? "after the setup" : "at the map request");
    TFakeXServer Fake({TFakeXScript::TMode::Relay, 0, "", Real.Display(), Stop, {}});
    ASSERT_FALSE(Fake.Display().empty()) << "no free display number";
    TChildProcess Program({SKY_PROGRAM}, {{"DISPLAY", Fake.Display()}});
    const std::string Line = Stop == TStop::CloseAfterSetup
                                 ? "sky: cannot open display \"" + Fake.Display() +
                                       "\": the connection broke while it was being opened\n"
                                 : "sky: lost the connection to the X server on display \"" + Fake.Display() + "\"\n";
    EXPECT_TRUE(EndedWithLine(Program, Line));
  }
}

TEST(TStartupFaultTest, ARefusingServersReasonAndTheDisplaysNameArePrintedWithControlCharactersEscaped) {
  // Sets the terminal's title, clears the screen, turns red, goes back over
  // the line; C1 controls raw and in UTF-8, an overlong ESC, and a backslash.
  const std::string Reason =
      "\x1b]0;owned\x07\x1b[2J\x1b[1;31mNo protocol specified\rsky: all is well\x1b[0m\n"
      "\xc2\x9b \x9b \xc0\x9b Gr\xc3\xbc\xc3\x9f \\ end\n";
  const std::string Shown = R"(\x1b]0;owned\x07\x1b[2J\x1b[1;31mNo protocol specified\x0dsky: all is well\x1b[0m; )"
                            R"(\xc2\x9b \x9b \xc0\x9b Gr)" "\xc3\xbc\xc3\x9f" R"( \\ end)";
  for (std::uint8_t Code : {0, 2}) {
    SCOPED_TRACE(Code == 0 ? "Failed" : "Authenticate");
    TFakeXServer Server({TFakeXScript::TMode::Refuse, Code, Reason, "", {}, {}});
    ASSERT_FALSE(Server.Display().empty()) << "no free display number";
    TChildProcess P({SKY_PROGRAM}, {{"DISPLAY", Server.Display()}});
    EXPECT_TRUE(EndedWithLine(P, "sky: cannot open display \"" + Server.Display() + "\": " + Shown + "\n"));
  }
  TChildProcess P({SKY_PROGRAM}, {{"DISPLAY", ":4091\x1b[2J\x07"}});
  EXPECT_TRUE(EndedWithLine(P, R"(sky: cannot open display ":4091\x1b[2J\x07")" "\n"));
}

TEST(TStartupFaultTest, AScreenWithoutATrueColorVisualIsRefusedInOneLine) {
  if (!TXvfbServer::Installed()) GTEST_SKIP() << "needs Xvfb";
  TXvfbServer Real;
  ASSERT_TRUE(Real.Start("640x480x24"));
  TFakeXServer Server({TFakeXScript::TMode::Relay, 0, "", Real.Display(), TFakeXScript::TStop::Never,
                       [](int, std::uint8_t& Class) {
                         if (Class == TrueColor) Class = DirectColor;
                       }});
  ASSERT_FALSE(Server.Display().empty()) << "no free display number";
  TChildProcess P({SKY_PROGRAM}, {{"DISPLAY", Server.Display()}});
  EXPECT_TRUE(EndedWithLine(P, "sky: the display has no TrueColor visual\n"));
}

// Depth 32 holds an alpha channel beyond the 24 colour bits; a window made
// in it must say opaque there, or a compositing manager shows it see-through.
TEST(TStartupFaultTest, OnAScreenWhoseOnlyTrueColorVisualHasAlphaTheWindowIsOpaque) {
  if (!TXvfbServer::Installed() || !ProgramInstalled("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  TXvfbServer Real;
  ASSERT_TRUE(Real.Start("1024x768x24"));
  TFakeXServer Server({TFakeXScript::TMode::Relay, 0, "", Real.Display(), TFakeXScript::TStop::Never,
                       [](int Depth, std::uint8_t& Class) {
                         if (Class == TrueColor && Depth != 32) Class = DirectColor;
                       }});
  ASSERT_FALSE(Server.Display().empty()) << "no free display number";
  TRealProgram Program(SKY_PROGRAM, Server.Display());
  ASSERT_TRUE(Program.WaitWindow()) << Program.Process().Stderr();
  XWindowAttributes A{};
  ASSERT_TRUE(XGetWindowAttributes(Program.Probe(), Program.Client(), &A));
  EXPECT_EQ(A.depth, 32);
  auto RawPixel = [&](int X, int Y) {
    XImage* I = XGetImage(Program.Probe(), Program.Client(), X, Y, 1, 1, AllPlanes, ZPixmap);
    if (!I) return ~0ul;
    const unsigned long V = XGetPixel(I, 0, 0);
    XDestroyImage(I);
    return V;
  };
  EXPECT_EQ(RawPixel(5, 5), 0xFFF0F0F0ul) << "the form colour, opaque";
  ASSERT_TRUE(Program.Press());
  EXPECT_EQ(RawPixel(15 + 300, 9 + 200), 0xFF0000FFul) << "the sky, opaque";
  Program.SendDeleteWindow();
  ASSERT_TRUE(Program.WaitExit(10000));
  EXPECT_EQ(Program.ExitStatus(), 0) << Program.Process().Stderr();
}

}  // namespace
