// The Wayland widget set's faults, each ending the program with one line and
// exit code 1, leaving no process and no memory file behind: a compositor that
// takes the connection and never answers, or stalls at a later step of the
// start-up, libdecor's among them (each within the 10 s bound of a step); a
// protocol error at once, at the first request and at the window's first
// frame (a stand-in compositor); no runtime directory to find the compositor
// in; and a buffer that cannot be made (a file size limit below the window's
// pixels).
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "FakeCompositor.h"
#include "harness/ChildProcess.h"
#include "harness/SwayCompositor.h"
#include "harness/WaitUntil.h"

namespace {

std::set<std::string> Entries(const char* Dir) {
  std::set<std::string> Names;
  if (DIR* D = opendir(Dir)) {
    while (dirent* E = readdir(D)) Names.insert(E->d_name);
    closedir(D);
  }
  return Names;
}

// What a program started after it was made leaves behind once it has ended:
// processes of its (which come to the test, their subreaper) and files in
// /dev/shm of the test's user that no running process holds (others' tests
// make their own).
class TLeftBehind {
 public:
  TLeftBehind() : Children(ChildrenNow()), Files(FilesNow()) { prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~TLeftBehind() {
    for (pid_t Pid : ChildrenNow())
      if (!Children.count(Pid)) {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
      }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
  }
  std::string Found() const {
    std::string What;
    for (pid_t Pid : ChildrenNow())
      if (!Children.count(Pid)) What += " process " + std::to_string(Pid);
    for (const std::string& F : FilesNow())
      if (!Files.count(F) && !Held("/dev/shm/" + F)) What += " /dev/shm/" + F;
    return What;
  }

 private:
  static bool Held(const std::string& Path) {
    struct stat File {};
    if (stat(Path.c_str(), &File) != 0) return true;  // gone meanwhile
    for (const std::string& Pid : Entries("/proc")) {
      if (Pid.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string Fds = "/proc/" + Pid + "/fd";
      for (const std::string& Fd : Entries(Fds.c_str())) {
        struct stat S {};
        if (stat((Fds + "/" + Fd).c_str(), &S) == 0 && S.st_dev == File.st_dev && S.st_ino == File.st_ino) return true;
      }
      std::ifstream Maps("/proc/" + Pid + "/maps");
      for (std::string Line; std::getline(Maps, Line);)
        if (Line.find(Path) != std::string::npos) return true;
    }
    return false;
  }
  static std::set<pid_t> ChildrenNow() {
    std::set<pid_t> Pids;
    for (const std::string& Name : Entries("/proc")) {
      if (Name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream In("/proc/" + Name + "/stat");
      std::stringstream Stat;
      Stat << In.rdbuf();
      const std::string Text = Stat.str();
      const std::size_t Close = Text.rfind(')');  // after the command's name, which may hold anything
      char State = 0;
      pid_t Parent = 0;
      if (Close != std::string::npos && std::sscanf(Text.c_str() + Close + 1, " %c %d", &State, &Parent) == 2 &&
          Parent == getpid())
        Pids.insert(pid_t(std::stol(Name)));
    }
    return Pids;
  }
  static std::set<std::string> FilesNow() {
    std::set<std::string> Own;
    for (const std::string& Name : Entries("/dev/shm")) {
      struct stat S {};
      if (Name != "." && Name != ".." && stat(("/dev/shm/" + Name).c_str(), &S) == 0 && S.st_uid == getuid())
        Own.insert(Name);
    }
    return Own;
  }
  std::set<pid_t> Children;
  std::set<std::string> Files;
};

::testing::AssertionResult EndedWithOneLine(TChildProcess& P, const TLeftBehind& Left, const std::string& Start) {
  if (!P.WaitExit(60000)) return ::testing::AssertionFailure() << "still running";
  const int S = P.ExitStatus();
  const std::string Err = P.Stderr();
  if (!WIFEXITED(S) || WEXITSTATUS(S) != 1) return ::testing::AssertionFailure() << "status " << S << ": " << Err;
  if (Err.rfind(Start, 0) != 0 || Err.find('\n') != Err.size() - 1)
    return ::testing::AssertionFailure() << "stderr: \"" << Err << "\"";
  if (const std::string Found = Left.Found(); !Found.empty())
    return ::testing::AssertionFailure() << "left behind:" << Found;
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
  const TLeftBehind Left;
  TChildProcess P({SKY_PROGRAM}, {{"WAYLAND_DISPLAY", Path}, {"WAYLAND_SOCKET", std::nullopt},
                                  {"DISPLAY", std::nullopt}, {"SKY_WIDGET_SET", std::nullopt}});
  EXPECT_TRUE(EndedWithOneLine(P, Left, "sky: the Wayland compositor \"" + Path + "\" did not answer"));
  EXPECT_NE(P.Stderr().find("within 10 seconds"), std::string::npos) << P.Stderr();
  close(Listener);
  unlink(Path.c_str());
  rmdir(Dir);
}

using TStep = TFakeCompositorScript::TStep;

struct TStallCase {
  const char* Name;
  TStep At;
  bool OffersDecorations;  // or libdecor draws the title bars
  const char* PluginDir;   // libdecor's plugins; null: the installed ones
  const char* Line;
};

void PrintTo(const TStallCase& C, std::ostream* Out) { *Out << C.Name; }

class TWaylandStallTest : public ::testing::TestWithParam<TStallCase> {};

TEST_P(TWaylandStallTest, EndsTheStartUpWithinItsBound) {
  TFakeCompositorScript Script;
  Script.At = GetParam().At;
  Script.OffersDecorations = GetParam().OffersDecorations;
  TFakeCompositor Compositor(Script);
  std::string Why;
  ASSERT_TRUE(Compositor.Ready(Why)) << Why;
  TChildProcess::TEnv Env = Compositor.ClientEnv();
  if (GetParam().PluginDir) Env.push_back({"LIBDECOR_PLUGIN_DIR", GetParam().PluginDir});
  const TLeftBehind Left;
  TChildProcess P({SKY_PROGRAM}, Env);
  EXPECT_TRUE(EndedWithOneLine(P, Left, GetParam().Line));
  EXPECT_EQ(Compositor.Reached(), GetParam().At != TStep::Never);
}

// libdecor's own requests wait in the start-up's next round trip; a plugin of
// its that never returns is bounded as a step of its own.
INSTANTIATE_TEST_SUITE_P(
    Steps, TWaylandStallTest,
    ::testing::Values(
        TStallCase{"AtTheFirstCommit", TStep::FirstCommit, true, nullptr,
                   "sky: the Wayland compositor \"wayland-stand-in\" did not configure the window within 10 seconds"},
        TStallCase{"WhileLibdecorStarts", TStep::SecondRegistry, false, nullptr,
                   "sky: the Wayland compositor \"wayland-stand-in\" did not answer the seat and the outputs within 10 "
                   "seconds"},
        TStallCase{"InALibdecorPluginsStart", TStep::Never, false, SKY_HANGING_DECOR_PLUGIN_DIR,
                   "sky: libdecor's start (the title bars) did not end within 10 seconds"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TProtocolErrorCase {
  const char* Name;
  TStep At;
  bool HandOver;
  std::uint32_t Code;
};

void PrintTo(const TProtocolErrorCase& C, std::ostream* Out) { *Out << C.Name; }

class TWaylandProtocolErrorTest : public ::testing::TestWithParam<TProtocolErrorCase> {};

TEST_P(TWaylandProtocolErrorTest, EndsTheProgramWithOneLineNamingTheError) {
  TFakeCompositorScript Script;
  Script.At = GetParam().At;
  Script.HandOver = GetParam().HandOver;
  Script.Then = TFakeCompositorScript::TAction::ProtocolError;
  Script.ErrorCode = GetParam().Code;
  Script.ErrorMessage = "a fault the \x1b[1mstand-in\x1b[0m found";  // written as the compositor gave it, but printable
  TFakeCompositor Compositor(Script);
  std::string Why;
  ASSERT_TRUE(Compositor.Ready(Why)) << Why;
  const TLeftBehind Left;
  TChildProcess P({SKY_PROGRAM}, Compositor.ClientEnv());
  const std::string Line = "sky: the Wayland compositor \"" + Compositor.Name() + "\" reported protocol error " +
                           std::to_string(GetParam().Code) + " on ";
  EXPECT_TRUE(EndedWithOneLine(P, Left, Line));
  EXPECT_TRUE(Compositor.Reached());
  EXPECT_EQ(P.Stderr(), Line + Compositor.ErrorObject() + ": a fault the ?[1mstand-in?[0m found\n");
}

INSTANTIATE_TEST_SUITE_P(Steps, TWaylandProtocolErrorTest,
                         // wl_display's implementation and invalid_method (its errors come with error
                         // numbers of their own), and wl_surface's invalid_size. Sent at once on a
                         // connection handed over, the error waits behind a closed socket that the
                         // client's first requests find.
                         ::testing::Values(TProtocolErrorCase{"AtOnce", TStep::Connected, true, 3},
                                           TProtocolErrorCase{"AtTheFirstRequest", TStep::FirstRequest, false, 1},
                                           TProtocolErrorCase{"AtTheWindowsFirstFrame", TStep::FirstFrame, false, 2}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TWaylandFaultTest, NoRuntimeDirectoryIsOneLineThatSaysSo) {
  const TLeftBehind Left;
  TChildProcess P({SKY_PROGRAM}, {{"SKY_WIDGET_SET", "wayland"}, {"WAYLAND_DISPLAY", "wayland-1"},
                                  {"XDG_RUNTIME_DIR", std::nullopt}, {"WAYLAND_SOCKET", std::nullopt}});
  EXPECT_TRUE(EndedWithOneLine(P, Left,
                               "sky: cannot connect to the Wayland compositor \"wayland-1\": WAYLAND_DISPLAY names "
                               "a socket in XDG_RUNTIME_DIR, which is not set"));
}

TEST(TWaylandFaultTest, ABufferThatCannotBeMadeEndsTheProgramWithOneLine) {
  if (!TSwayCompositor::Installed()) GTEST_SKIP() << "needs sway, wayvnc, grim and wtype";
  TSwayCompositor Sway;
  std::string Why;
  ASSERT_TRUE(Sway.Start(Why)) << Why;
  // Files (memory files too) of at most 512 kB, and the signal a larger one raises ignored.
  const TLeftBehind Left;
  TChildProcess P({"sh", "-c", "ulimit -f 1000 && trap '' XFSZ && exec \"$0\"", SKY_PROGRAM}, Sway.ClientEnv());
  EXPECT_TRUE(EndedWithOneLine(P, Left, "sky: cannot make a 625 x 458 buffer for the Wayland compositor: ftruncate: "));
}

}  // namespace
