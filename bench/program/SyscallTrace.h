#pragma once
// System calls of a running process as strace -ttt records them.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct TSyscall {
  double Time = 0;     // seconds (wall clock) when the call was entered
  std::string Name;    // e.g. "writev"
  std::string Result;  // what follows " = ", e.g. "40" or "0 (Timeout)"
  // The call returned a count or zero (not an error and not cut off by the detach).
  bool Returned() const { return !Result.empty() && Result[0] >= '0' && Result[0] <= '9'; }
  std::int64_t Value() const { return Returned() ? std::stoll(Result) : -1; }
};

// Attaches strace to Pid for Seconds, tracing the comma-separated Calls, and
// returns what it recorded; empty with Error set when strace could not attach.
std::vector<TSyscall> TraceSyscalls(pid_t Pid, const std::string& Calls, double Seconds,
                                    std::string& Error);
