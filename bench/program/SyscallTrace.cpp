/*
 * Records the system calls of a running process with an external tracer and turns its text into
 * TSyscall entries. perf is tried first, and strace takes over when perf is not installed or its
 * recording fails. Both write to one temporary file, which is parsed by the reader for the tool
 * that succeeded and then removed.
 */
#include "SyscallTrace.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "harness/ChildProcess.h"

namespace {

// Runs Argv (which writes its record to Path) for Seconds, then stops it.
bool RecordFor(const std::vector<std::string>& Argv, double Seconds, std::string& Error) {
  TChildProcess Tracer(Argv);
  std::this_thread::sleep_for(std::chrono::duration<double>(Seconds));
  Tracer.Signal(SIGINT);  // the tracer detaches and writes out what it has
  if (!Tracer.WaitExit(10000) || Tracer.ExitStatus() != 0) {
    Error = Argv[0] + " failed: " + Tracer.Stderr();
    return false;
  }
  return true;
}

// "  29.998 ( 0.023 ms): writev(fd: 6, ...) = 56": milliseconds from the start.
std::vector<TSyscall> ReadPerfTrace(const std::string& Path) {
  std::vector<TSyscall> Out;
  std::ifstream In(Path);
  for (std::string Line; std::getline(In, Line);) {
    // The duration has a parenthesis of its own, so the one after the name is searched for only
    // past "): ". In the sample above the text between the two is "writev".
    const std::size_t Colon = Line.find("): "), Paren = Line.find('(', Colon == std::string::npos ? 0 : Colon + 3);
    if (Colon == std::string::npos || Paren == std::string::npos) continue;
    TSyscall S;
    S.Time = std::strtod(Line.c_str(), nullptr) / 1000.0;
    S.Name = Line.substr(Colon + 3, Paren - Colon - 3);
    const std::size_t Equals = Line.rfind(" = ");
    if (Equals != std::string::npos && Equals > Paren) S.Result = Line.substr(Equals + 3);
    Out.push_back(S);
  }
  return Out;
}

// "1766400000.123456 writev(6, ...) = 56": seconds.
std::vector<TSyscall> ReadStrace(const std::string& Path) {
  std::vector<TSyscall> Out;
  std::ifstream In(Path);
  for (std::string Line; std::getline(In, Line);) {
    const std::size_t Space = Line.find(' '), Paren = Line.find('(');
    // The last ") = " is taken, since the arguments may hold the same text. A call without one
    // keeps an empty Result, for which Returned() is false.
    const std::size_t Equals = Line.rfind(") = ");
    if (Space == std::string::npos || Paren == std::string::npos || Paren < Space) continue;
    TSyscall S;
    S.Time = std::strtod(Line.c_str(), nullptr);
    S.Name = Line.substr(Space + 1, Paren - Space - 1);
    if (Equals != std::string::npos && Equals > Paren) S.Result = Line.substr(Equals + 4);
    Out.push_back(S);
  }
  return Out;
}

}  // namespace

std::vector<TSyscall> TraceSyscalls(pid_t Pid, const std::string& Calls, double Seconds,
                                    std::string& Error, std::string* Tool) {
  std::vector<TSyscall> Out;
  char Path[] = "/tmp/sky-bench-trace-XXXXXX";
  const int Fd = mkstemp(Path);
  if (Fd < 0) {
    Error = "no temporary file for the trace";
    return Out;
  }
  // Only the name is needed from here on: the tracers open the file by its path.
  close(Fd);
  std::string PerfError;
  // A perf failure goes to PerfError, so Error stays untouched when strace then succeeds. The
  // fallback records for the full Seconds again.
  const bool Perf = ProgramInstalled("perf") &&
                    RecordFor({"perf", "trace", "-o", Path, "-e", Calls, "-p", std::to_string(Pid)}, Seconds, PerfError);
  if (Perf) {
    Out = ReadPerfTrace(Path);
    if (Tool) *Tool = "perf trace";
  } else if (RecordFor({"strace", "-qq", "-ttt", "-e", "trace=" + Calls, "-e", "signal=none", "-o", Path, "-p",
                 std::to_string(Pid)},
                Seconds, Error)) {
    Out = ReadStrace(Path);
    if (Tool) *Tool = "strace -ttt";
  }
  unlink(Path);
  if (!Perf && Out.empty() && Error.empty()) Error = "strace recorded nothing";
  return Out;
}
