#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

TXvfbServer::~TXvfbServer() {
  WindowManager.reset();
  Kill();
  if (!WindowManagerConfig.empty()) unlink(WindowManagerConfig.c_str());
}

bool TXvfbServer::Start(const std::string& Geometry, const std::string& Extra) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return false;
  Pid = fork();
  if (Pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(Pipe[0]);
    int Null = open("/dev/null", O_RDWR);
    dup2(Null, 0);
    dup2(Null, 1);
    dup2(Null, 2);
    // -noreset: a server that resets when its last client leaves can leave a
    // client that connected meanwhile unserved, its requests never read.
    std::vector<std::string> Argv = {"Xvfb", "-displayfd", std::to_string(Pipe[1]), "-screen", "0",
                                     Geometry, "-nolisten", "tcp", "-noreset"};
    std::stringstream More(Extra);
    for (std::string A; More >> A;) Argv.push_back(A);
    std::vector<char*> Args;
    for (std::string& A : Argv) Args.push_back(A.data());
    Args.push_back(nullptr);
    execvp("Xvfb", Args.data());
    _exit(127);
  }
  close(Pipe[1]);
  std::string Number;
  auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Number.empty() || Number.back() != '\n') {
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(End - std::chrono::steady_clock::now());
    pollfd P{Pipe[0], POLLIN, 0};
    if (Left.count() <= 0 || poll(&P, 1, int(Left.count())) <= 0) break;
    char C;
    if (read(Pipe[0], &C, 1) != 1) break;
    Number += C;
  }
  close(Pipe[0]);
  if (Number.empty() || Number.back() != '\n') {
    Kill();
    return false;
  }
  Number.pop_back();
  Name = ":" + Number;
  return true;
}

namespace {

Window ParentOf(::Display* D, Window W) {
  Window Root = 0, Parent = 0, *Children = nullptr;
  unsigned Count = 0;
  if (!XQueryTree(D, W, &Root, &Parent, &Children, &Count)) return 0;
  if (Children) XFree(Children);
  return Parent;
}

bool HasChild(::Display* D, Window W, Window Child) {
  Window Root = 0, Parent = 0, *Children = nullptr;
  unsigned Count = 0;
  if (!XQueryTree(D, W, &Root, &Parent, &Children, &Count)) return false;
  const bool Found = std::find(Children, Children + Count, Child) != Children + Count;
  if (Children) XFree(Children);
  return Found;
}

// The system's openbox configuration with the iconify animation switched off,
// written to a file of its own; empty where there is none to change. The
// animation moves a restored window up from the bottom of the screen after
// openbox has made it active, so that a click aimed at it then lands elsewhere.
std::string ConfigWithoutAnimation() {
  std::string Text;
  for (const char* Path : {"/etc/xdg/openbox/rc.xml", "/usr/share/openbox/rc.xml"}) {
    std::ifstream In(Path);
    if (!In) continue;
    std::stringstream All;
    All << In.rdbuf();
    Text = All.str();
    break;
  }
  const std::string On = "<animateIconify>yes</animateIconify>";
  const std::size_t At = Text.find(On);
  if (At == std::string::npos) return "";
  Text.replace(At, On.size(), "<animateIconify>no</animateIconify>");
  char Name[] = "/tmp/sky-openbox-XXXXXX";
  const int Fd = mkstemp(Name);
  if (Fd < 0) return "";
  const bool Written = write(Fd, Text.data(), Text.size()) == ssize_t(Text.size());
  close(Fd);
  if (!Written) {
    unlink(Name);
    return "";
  }
  return Name;
}

}  // namespace

// Openbox announces itself before it handles map requests (and may drop the
// ones that come too early), so it counts as ready once it has framed a
// window of ours, mapped again each half second until it does.
bool TXvfbServer::StartWindowManager() {
  if (!ProgramInstalled("openbox")) return false;
  if (WindowManagerConfig.empty()) WindowManagerConfig = ConfigWithoutAnimation();
  std::vector<std::string> Argv = {"openbox", "--sm-disable"};
  if (!WindowManagerConfig.empty()) Argv.insert(Argv.end(), {"--config-file", WindowManagerConfig});
  WindowManager = std::make_unique<TChildProcess>(Argv, TChildProcess::TEnv{{"DISPLAY", Name}});
  ::Display* D = XOpenDisplay(Name.c_str());
  if (!D) return false;
  const Window Root = DefaultRootWindow(D);
  const Window Scout = XCreateSimpleWindow(D, Root, 0, 0, 10, 10, 0, 0, 0);
  bool Ready = false;
  for (int I = 0; I < 1000 && !Ready && WindowManager->Running(); ++I) {
    if (I % 50 == 0) {
      XUnmapWindow(D, Scout);
      XMapWindow(D, Scout);
    }
    XSync(D, False);
    Ready = ParentOf(D, Scout) != Root;
    if (!Ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    WindowManager->WaitExit(0);
  }
  // The next client may get this connection's window ids again, so the scout
  // must be gone from openbox's mind (its frame destroyed) before this goes:
  // openbox would otherwise give a new window of the same id the scout's place.
  Window Frame = Ready ? Scout : 0;
  while (Frame && ParentOf(D, Frame) != Root) Frame = ParentOf(D, Frame);
  XDestroyWindow(D, Scout);
  for (int I = 0; I < 500 && Frame && HasChild(D, Root, Frame); ++I)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  XCloseDisplay(D);
  return Ready;
}

void TXvfbServer::Kill() {
  if (Pid <= 0) return;
  kill(Pid, SIGKILL);
  int Reaped = 0;
  waitpid(Pid, &Reaped, 0);
  Pid = -1;
}
