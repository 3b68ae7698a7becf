#pragma once
// System calls of a running process as perf trace records them (kernel time
// stamps, the process never stopped), or strace -ttt where perf cannot trace.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct TSyscall {
  double Time = 0;     // seconds when the call was entered (any origin)
  std::string Name;    // e.g. "writev"
  std::string Result;  // what follows " = ", e.g. "40" or "0 (Timeout)"
  // The call returned a count or zero (not an error and not cut off by the detach).
  bool Returned() const { return !Result.empty() && Result[0] >= '0' && Result[0] <= '9'; }
  std::int64_t Value() const { return Returned() ? std::stoll(Result) : -1; }
};

// Traces the comma-separated Calls of Pid for Seconds and returns what was
// recorded; empty with Error set when neither tool could attach. Tool says
// which one recorded.
std::vector<TSyscall> TraceSyscalls(pid_t Pid, const std::string& Calls, double Seconds,
                                    std::string& Error, std::string* Tool = nullptr);
