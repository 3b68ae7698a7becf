// The real program without a display, refused by one, losing its X server
// while the cloud drifts, and running out of memory: one clear line on stderr
// and exit code 1 each time, never a signal (so never a core dump).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "harness/RealProgram.h"
#include "harness/WaitUntil.h"
#include "harness/XvfbServer.h"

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
  std::optional<std::string> Forced;  // SKY_WIDGET_SET
  const char* Message;
};

// No compositor is named in these cases: the program looks for an X server alone.
TEST(TProgramFaultTest, WithoutADisplayItSaysSoInOneLineAndExitsWith1) {
  const TNoDisplay Cases[] = {
      {"Unset", std::nullopt, std::nullopt, "no window system to show the windows on: "},
      {"Empty", std::string(), std::nullopt, "DISPLAY is not set"},
      {"NoServerThere", std::string(":4091"), std::nullopt, "cannot open display \":4091\""},
      {"ForcedX11Unset", std::nullopt, std::string("x11"), "cannot open display: DISPLAY is not set"},
      {"ForcedX11Empty", std::string(), std::string("x11"), "cannot open display: DISPLAY is not set"},
      {"UnknownWidgetSet", std::string(":4091"), std::string("gtk"), "SKY_WIDGET_SET names no widget set"},
  };
  for (const TNoDisplay& C : Cases) {
    SCOPED_TRACE(C.Name);
    TChildProcess P({SKY_PROGRAM}, {{"DISPLAY", C.Display}, {"SKY_WIDGET_SET", C.Forced},
                                    {"WAYLAND_DISPLAY", std::nullopt}, {"WAYLAND_SOCKET", std::nullopt}});
    EXPECT_TRUE(EndedWithOneLine(P, C.Message));
  }
}

// Without the X client libraries, or with one that lacks a function the
// program calls, X11 cannot start here: on the automatic choice that is one
// more thing tried, when forced the whole line. No server is needed: the
// libraries come before the connection.
TEST(TProgramFaultTest, WithoutTheXClientLibrariesItSaysWhatIsMissingInOneLine) {
  char Dir[] = "/tmp/sky-fault-xlib-XXXXXX";
  ASSERT_NE(mkdtemp(Dir), nullptr);
  const std::string NotALibrary = std::string(Dir) + "/libX11.so.6";
  std::ofstream(NotALibrary) << "not a library\n";
  struct {
    const char* Name;
    std::string Libraries;  // LD_LIBRARY_PATH
    std::optional<std::string> Forced;
    std::string Message;
  } Cases[] = {
      {"NoXlib", Dir, std::nullopt,
       "sky: no window system to show the windows on: WAYLAND_DISPLAY is not set, and cannot load the X11 client "
       "libraries (libX11.so.6)\n"},
      {"NoXlibForced", Dir, std::string("x11"), "sky: cannot load the X11 client libraries (libX11.so.6)\n"},
      {"NoSharedMemoryFunctions", SKY_XEXT_WITHOUT_SHM, std::nullopt,
       "sky: no window system to show the windows on: WAYLAND_DISPLAY is not set, and cannot load the X11 client "
       "libraries (XShmAttach)\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TChildProcess P({SKY_PROGRAM}, {{"DISPLAY", ":4091"}, {"SKY_WIDGET_SET", C.Forced}, {"LD_LIBRARY_PATH", C.Libraries},
                                    {"WAYLAND_DISPLAY", std::nullopt}, {"WAYLAND_SOCKET", std::nullopt}});
    EXPECT_TRUE(EndedWithOneLine(P, C.Message));
    EXPECT_EQ(P.Stderr(), C.Message);
  }
  unlink(NotALibrary.c_str());
  rmdir(Dir);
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

struct TCauseCase {
  const char* Name;
  std::string Limit;  // a bash command run before the program starts
  bool AuthorityPipe;  // XAUTHORITY names a pipe nobody writes to
  bool Runs;           // shows its window, without text
  std::string Line;    // after "sky: "; DISPLAY stands for the display's name
};

// Each line names the real cause: descriptors used up before the connection
// and before the font lookup (both said only what failed), and an authority
// file that is a pipe, whose reading held the connection up until the
// start-up bound blamed the server.
TEST(TProgramFaultTest, EachLineNamesTheRealCause) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime holds descriptors of its own, which the limits would count";
#endif
  if (!TXvfbServer::Installed()) GTEST_SKIP() << "needs Xvfb";
  TXvfbServer Server;
  ASSERT_TRUE(Server.Start("640x480x24"));
  char Dir[] = "/tmp/sky-fault-cause-XXXXXX";
  ASSERT_NE(mkdtemp(Dir), nullptr);
  const std::string Pipe = std::string(Dir) + "/authority";
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
  const TCauseCase Cases[] = {
      {"NoDescriptorForTheConnection", "ulimit -n 4", false, false,
       "cannot open display \"DISPLAY\": Too many open files"},
      {"NoDescriptorForTheFontLookup", "ulimit -n 6", false, true,
       "cannot look up the font \"sans-serif\": Too many open files; text will not be drawn"},
      {"AuthorityFileAPipe", "true", true, false,
       "cannot open display \"DISPLAY\": the authority file \"" + Pipe + "\" (XAUTHORITY) is not a file"},
  };
  for (const TCauseCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Line = "sky: " + C.Line + "\n";
    if (const std::size_t At = Line.find("DISPLAY"); At != std::string::npos) Line.replace(At, 7, Server.Display());
    TChildProcess::TEnv Env;
    if (C.AuthorityPipe) Env.emplace_back("XAUTHORITY", Pipe);
    // The descriptors the test leaves open are closed first, so the limit counts the program's own.
    const std::string CloseInherited =
        "for f in /proc/$$/fd/*; do f=${f##*/}; [ \"$f\" -gt 2 ] && eval \"exec $f>&-\"; done; ";
    TRealProgram Program(SKY_PROGRAM, Server.Display(), Env,
                         {"bash", "-c", CloseInherited + C.Limit + "; \"$0\"; exit $?"});
    if (C.Runs) {
      ASSERT_TRUE(Program.WaitWindow()) << Program.Process().Stderr();
      Program.SendDeleteWindow();
      ASSERT_TRUE(Program.WaitExit(10000));
      EXPECT_EQ(Program.ExitStatus(), 0);
      EXPECT_EQ(Program.Process().Stderr(), Line);
    } else {
      EXPECT_TRUE(EndedWithOneLine(Program.Process(), Line));
      EXPECT_EQ(Program.Process().Stderr(), Line);
    }
  }
  unlink(Pipe.c_str());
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

// Out of memory, made real by an address-space limit. The sanitizers reserve
// terabytes of address space for their shadow memory, so these run only in the
// plain build (the headless tests cover the same rule under the sanitizers).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// The process's address space in kB, from /proc.
long VmSizeKb(pid_t Pid) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
  std::string Key;
  long Value = -1;
  while (In >> Key)
    if (Key == "VmSize:" && In >> Value) return Value;
  return -1;
}

bool LimitAddressSpace(pid_t Pid, long Kb) {
  const rlimit Limit{rlim_t(Kb) * 1024, rlim_t(Kb) * 1024};
  return prlimit(Pid, RLIMIT_AS, &Limit, nullptr) == 0;
}

// The system's font configuration with a cache folder of its own in front,
// and XDG_CACHE_HOME in there too: the first folder that fontconfig would
// write a cache to, and where the program must write none.
class TPrivateFontCache {
 public:
  TPrivateFontCache() {
    char Template[] = "/tmp/sky-font-cache-XXXXXX";
    if (!mkdtemp(Template)) return;
    Dir = Template;
    std::ofstream(Dir + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>" << Dir
                                       << "/cache</cachedir>\n  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n</fontconfig>\n";
  }
  ~TPrivateFontCache() {
    if (!Dir.empty()) RunProgram({"rm", "-rf", Dir});
  }
  TChildProcess::TEnv Env() const { return {{"FONTCONFIG_FILE", Dir + "/fonts.conf"}, {"XDG_CACHE_HOME", Dir + "/xdg"}}; }
  // Anything written there: the folders' entries (none while none is made).
  bool Written() const { return RunProgram({"sh", "-c", "ls -A \"$0/cache\" \"$0/xdg\" 2>/dev/null | grep -q .", Dir}) == 0; }
  bool Made() const { return !Dir.empty(); }

 private:
  std::string Dir;
};

// The button's pixels as the server shows them: its caption with them.
std::vector<unsigned long> ButtonPixels(TRealProgram& P) {
  constexpr int Left = 16, Top = 424, Width = 73, Height = 25;  // Button1 in the client area
  std::vector<unsigned long> Pixels;
  XImage* I = XGetImage(P.Probe(), P.Client(), Left, Top, Width, Height, AllPlanes, ZPixmap);
  if (!I) return Pixels;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) Pixels.push_back(XGetPixel(I, X, Y));
  XDestroyImage(I);
  return Pixels;
}

// At start-up, in 20 kB steps from below what the program holds once it runs
// to beyond the peak of its font lookup. The limit is set once the libraries
// are loaded (by a preloaded module), so that it falls on the program's own
// start-up. At every limit the program either runs, with its caption drawn as
// without a limit and nothing on stderr, or ends with exactly "sky: out of
// memory" and exit code 1, never by a signal; and no limit makes it write a
// font cache (fontconfig short of memory took its caches for broken and wrote
// them anew, with fewer fonts, for every program on the machine).
TEST(TOutOfMemoryProgramTest, AtStartUpEveryLimitRunsWithItsTextOrEndsOutOfMemoryAndWritesNoFontCache) {
  if (Sanitized) GTEST_SKIP() << "an address-space limit leaves no room for the sanitizers";
  if (!TXvfbServer::Installed() || !ProgramInstalled("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  TXvfbServer Server;
  ASSERT_TRUE(Server.Start("1024x768x24"));
  const TPrivateFontCache FontCache;
  ASSERT_TRUE(FontCache.Made());
  long Needed = 0;
  std::vector<unsigned long> Button;
  {
    TRealProgram Program(SKY_PROGRAM, Server.Display(), FontCache.Env());
    ASSERT_TRUE(Program.WaitWindow()) << Program.Process().Stderr();
    ASSERT_TRUE(Program.Press());
    Button = ButtonPixels(Program);
    ASSERT_FALSE(Button.empty());
    Needed = VmSizeKb(Program.Pid());
    ASSERT_GT(Needed, 0);
  }
  int OutOfMemory = 0, Ran = 0;
  for (long Kb = Needed - 1024; Kb <= Needed + 6144; Kb += 20) {
    SCOPED_TRACE("address space " + std::to_string(Kb) + " kB");
    TChildProcess::TEnv Env = FontCache.Env();
    Env.emplace_back("LD_PRELOAD", SKY_ADDRESS_SPACE_LIMIT);
    Env.emplace_back("SKY_TEST_ADDRESS_SPACE_KB", std::to_string(Kb));
    TRealProgram Program(SKY_PROGRAM, Server.Display(), Env);
    bool Shown = false;
    WaitUntil([&] { return Program.WaitExit(0) || (Shown = Program.WaitWindow(0)); }, 10000);
    if (Shown) {
      ++Ran;
      EXPECT_TRUE(Program.Press());
      EXPECT_TRUE(ButtonPixels(Program) == Button) << "the caption is not drawn as without a limit";
      Program.SendDeleteWindow();
      ASSERT_TRUE(Program.WaitExit(10000));
      EXPECT_EQ(Program.ExitStatus(), 0);
      EXPECT_EQ(Program.Process().Stderr(), "");
    } else {
      ASSERT_TRUE(Program.WaitExit(10000)) << "neither shows its window nor ends";
      const int S = Program.ExitStatus();
      const std::string Err = Program.Process().Stderr();
      ASSERT_FALSE(WIFSIGNALED(S)) << "signal " << WTERMSIG(S) << ", stderr: " << Err;
      EXPECT_EQ(WEXITSTATUS(S), 1) << "exit status " << S << ", stderr: " << Err;
      EXPECT_EQ(Err, "sky: out of memory\n");
      ++OutOfMemory;
    }
    ASSERT_FALSE(FontCache.Written()) << "a font cache was written";
  }
  EXPECT_GT(OutOfMemory, 0) << "no limit ran the program out of memory";
  EXPECT_GT(Ran, 0) << "the program never started";
}

// Wayland forced, no compositor to reach: in 50 kB steps across the limits at
// which the Wayland client libraries no longer fit, a library that cannot be
// mapped is the start-up running out of memory, never a library said to be
// missing. (Just above the floor where the system cannot start the program at
// all, the C++ runtime's own start ends it by a signal: the README says so.)
TEST(TOutOfMemoryProgramTest, AtStartUpAWaylandLibraryWithoutRoomIsOutOfMemoryNotMissing) {
  if (Sanitized) GTEST_SKIP() << "an address-space limit leaves no room for the sanitizers";
  char Dir[] = "/tmp/sky-no-compositor-XXXXXX";
  ASSERT_NE(mkdtemp(Dir), nullptr);
  int OutOfMemory = 0, Connected = 0;
  for (long Kb = 2000; Kb <= 6000; Kb += 50) {
    SCOPED_TRACE("address space " + std::to_string(Kb) + " kB");
    TChildProcess P({SKY_PROGRAM}, {{"DISPLAY", std::nullopt}, {"WAYLAND_SOCKET", std::nullopt},
                                    {"WAYLAND_DISPLAY", "nothing-here"}, {"XDG_RUNTIME_DIR", Dir},
                                    {"SKY_WIDGET_SET", "wayland"}, {"LD_PRELOAD", SKY_ADDRESS_SPACE_LIMIT},
                                    {"SKY_TEST_ADDRESS_SPACE_KB", std::to_string(Kb)}});
    ASSERT_TRUE(P.WaitExit(10000));
    const std::string Err = P.Stderr();
    if (Err.find("names no widget set of this build") != std::string::npos) {
      rmdir(Dir);
      GTEST_SKIP() << "built without the Wayland widget set";
    }
    EXPECT_EQ(Err.find("cannot load"), std::string::npos) << Err;
    if (Err == "sky: out of memory\n") ++OutOfMemory;
    if (Err.rfind("sky: cannot connect to the Wayland compositor", 0) == 0) ++Connected;
  }
  rmdir(Dir);
  EXPECT_GT(OutOfMemory, 0) << "no limit ran the start-up out of memory";
  EXPECT_GT(Connected, 0) << "no limit let the start-up reach the connection";
}

// Every allocation failing from the N-th on (a preloaded module), for N from
// the first to past the start-up's last. No step of the start-up runs on for
// good (fontconfig, failed so, looped inside its loading of the fonts): each
// run shows its window or ends within the start-up's bounds, and writes no
// font cache; one that ends by itself says why in one line. Some end by a
// signal: a failed malloc inside the C++ runtime's start, Xlib, xcb or
// fontconfig's parse of its configuration is not survived (the README says so).
TEST(TAllocationFailureProgramTest, FailingEveryAllocationFromTheNthOnItNeverHangsAndWritesNoFontCache) {
  if (Sanitized) GTEST_SKIP() << "the sanitizers' allocator stands in the module's way";
  if (!TXvfbServer::Installed()) GTEST_SKIP() << "needs Xvfb";
  TXvfbServer Server;
  ASSERT_TRUE(Server.Start("1024x768x24"));
  const TPrivateFontCache FontCache;
  ASSERT_TRUE(FontCache.Made());
  int Shown = 0, Ended = 0;
  for (double From = 1; From < 40000; From *= 1.15) {
    const std::string N = std::to_string(long(From));
    SCOPED_TRACE("failing from allocation " + N);
    TChildProcess::TEnv Env = FontCache.Env();
    Env.emplace_back("LD_PRELOAD", SKY_ALLOCATION_FAILURE);
    Env.emplace_back("SKY_TEST_FAIL_ALLOCATION_FROM", N);
    TRealProgram Program(SKY_PROGRAM, Server.Display(), Env);
    bool Window = false;
    ASSERT_TRUE(WaitUntil([&] { return Program.WaitExit(0) || (Window = Program.WaitWindow(0)); }, 30000))
        << "neither shows its window nor ends";
    if (Window) {
      ++Shown;
    } else if (const int S = Program.ExitStatus(); WIFEXITED(S)) {
      ++Ended;
      const std::string Err = Program.Process().Stderr();
      EXPECT_EQ(WEXITSTATUS(S), 1) << Err;
      EXPECT_EQ(LineCount(Err), 1) << Err;
      EXPECT_EQ(Err.rfind("sky: ", 0), 0u) << Err;
    }
    ASSERT_FALSE(FontCache.Written()) << "a font cache was written";
  }
  EXPECT_GT(Shown, 0);
  EXPECT_GT(Ended, 0);
}

class TOutOfMemoryProgramRunTest : public ::testing::TestWithParam<bool> {
 protected:
  // The program shown on a large screen, with its address space then limited
  // to what it holds plus Kb.
  void StartLimited(long Kb) {
    if (Sanitized) GTEST_SKIP() << "an address-space limit leaves no room for the sanitizers";
    if (!TXvfbServer::Installed() || !ProgramInstalled("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_TRUE(Server.Start("3000x3000x24"));
    TChildProcess::TEnv Env;
    if (!GetParam()) Env.emplace_back("SKY_NO_SHM", "1");
    Program = std::make_unique<TRealProgram>(SKY_PROGRAM, Server.Display(), Env);
    ASSERT_TRUE(Program->WaitWindow()) << Program->Process().Stderr();
    const long Held = VmSizeKb(Program->Pid());
    ASSERT_GT(Held, 0);
    ASSERT_TRUE(LimitAddressSpace(Program->Pid(), Held + Kb));
  }
  TXvfbServer Server;
  std::unique_ptr<TRealProgram> Program;
};

// Outside any handler: the framebuffer for a 2500 x 2500 client area (25 MB)
// does not fit in 4 MB more.
TEST_P(TOutOfMemoryProgramRunTest, AResizeWhoseFramebufferDoesNotFitEndsWithOneLineAndExitCode1) {
  StartLimited(4096);
  if (IsSkipped() || HasFatalFailure()) return;
  XResizeWindow(Program->Probe(), Program->Client(), 2500, 2500);
  XSync(Program->Probe(), False);
  EXPECT_TRUE(EndedWithOneLine(Program->Process(), "sky: out of memory"));
}

// Inside a handler: 160 kB more holds neither the press's background store
// (240 kB), whose failure is an error for the box, nor the box's own window.
TEST_P(TOutOfMemoryProgramRunTest, APressWhoseErrorBoxCannotBeMadeEndsWithOneLineAndExitCode1) {
  StartLimited(160);
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(Program->Click());
  EXPECT_TRUE(EndedWithOneLine(Program->Process(), "sky: out of memory"));
}

INSTANTIATE_TEST_SUITE_P(SharedMemory, TOutOfMemoryProgramRunTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "On" : "Off"; });

}  // namespace
