#include "SyscallTrace.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "harness/ChildProcess.h"

std::vector<TSyscall> TraceSyscalls(pid_t Pid, const std::string& Calls, double Seconds,
                                    std::string& Error) {
  std::vector<TSyscall> Out;
  char Path[] = "/tmp/sky-bench-strace-XXXXXX";
  const int Fd = mkstemp(Path);
  if (Fd < 0) {
    Error = "no temporary file for strace";
    return Out;
  }
  close(Fd);
  {
    TChildProcess Strace({"strace", "-qq", "-ttt", "-e", "trace=" + Calls, "-e", "signal=none", "-o",
                          Path, "-p", std::to_string(Pid)});
    std::this_thread::sleep_for(std::chrono::duration<double>(Seconds));
    Strace.Signal(SIGINT);  // strace detaches and writes out what it has
    if (!Strace.WaitExit(10000) || Strace.ExitStatus() != 0) Error = "strace failed: " + Strace.Stderr();
  }
  std::ifstream In(Path);
  for (std::string Line; std::getline(In, Line);) {
    const std::size_t Space = Line.find(' '), Paren = Line.find('(');
    const std::size_t Equals = Line.rfind(") = ");
    if (Space == std::string::npos || Paren == std::string::npos || Paren < Space) continue;
    TSyscall S;
    S.Time = std::strtod(Line.c_str(), nullptr);
    S.Name = Line.substr(Space + 1, Paren - Space - 1);
    if (Equals != std::string::npos && Equals > Paren) S.Result = Line.substr(Equals + 4);
    Out.push_back(S);
  }
  unlink(Path);
  if (Out.empty() && Error.empty()) Error = "strace recorded nothing";
  return Out;
}
