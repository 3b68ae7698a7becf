/*
 * Forks and executes a program with its standard output and error sent to temporary files, and
 * polls for its end. Both files exist before the fork, so parent and child use the same paths, and
 * each read reopens its file and sees whatever has been written so far. WaitExit is where the
 * child is reaped and its status recorded, so Running keeps saying true for an ended program until
 * WaitExit has noticed the end.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "WaitUntil.h"

namespace {

std::string TempFile(const char* Tag) {
  std::string Path = std::string("/tmp/sky-x11-test-") + Tag + "-XXXXXX";
  int Fd = mkstemp(Path.data());
  if (Fd >= 0) close(Fd);
  return Path;
}

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

}  // namespace

TChildProcess::TChildProcess(const std::vector<std::string>& Argv, const TEnv& Env)
    : OutPath(TempFile("out")), ErrPath(TempFile("err")) {
  Pid = fork();
  if (Pid == 0) {
    // The setting survives execvp for an ordinary program, so the kernel kills it when the thread
    // that forked it ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int Out = open(OutPath.c_str(), O_WRONLY | O_TRUNC);
    int Err = open(ErrPath.c_str(), O_WRONLY | O_TRUNC);
    int In = open("/dev/null", O_RDONLY);
    dup2(In, 0);
    dup2(Out, 1);
    dup2(Err, 2);
    for (const auto& [Name, Value] : Env) {
      if (Value)
        setenv(Name.c_str(), Value->c_str(), 1);
      else
        unsetenv(Name.c_str());
    }
    std::vector<char*> Args;
    for (const std::string& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    execvp(Args[0], Args.data());
    // Reached only when execvp fails; _exit leaves the atexit handlers and stdio buffers copied
    // from the parent alone.
    _exit(127);
  }
}

TChildProcess::~TChildProcess() {
  if (Running()) {
    kill(Pid, SIGKILL);
    WaitExit(5000);
  }
  unlink(OutPath.c_str());
  unlink(ErrPath.c_str());
}

bool TChildProcess::WaitExit(int TimeoutMs) {
  if (Pid <= 0) return true;
  auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Exited) {
    // WNOHANG returns 0 while the child runs. Exited guards the call, since a reaped child cannot
    // be waited for twice.
    pid_t R = waitpid(Pid, &WaitStatus, WNOHANG);
    if (R == Pid) {
      Exited = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= End) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void TChildProcess::Signal(int Sig) {
  if (Running()) kill(Pid, Sig);
}

std::string TChildProcess::Stdout() const { return ReadFile(OutPath); }
std::string TChildProcess::Stderr() const { return ReadFile(ErrPath); }

bool TChildProcess::WaitForOutput(const std::string& Needle, int TimeoutMs) {
  return WaitUntil([&] { return Stdout().find(Needle) != std::string::npos; }, TimeoutMs);
}

bool ProgramInstalled(const std::string& Name) {
  const char* Path = std::getenv("PATH");
  std::stringstream Dirs(Path ? Path : "/usr/bin:/bin");
  for (std::string Dir; std::getline(Dirs, Dir, ':');)
    if (!Dir.empty() && access((Dir + "/" + Name).c_str(), X_OK) == 0) return true;
  return false;
}

int RunProgram(const std::vector<std::string>& Argv, int TimeoutMs) {
  TChildProcess P(Argv);
  if (!P.WaitExit(TimeoutMs)) return -1;
  return P.ExitStatus();
}
