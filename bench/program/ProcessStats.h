#pragma once
// What the kernel tells about a running process through /proc: CPU time,
// context switches, memory and open files.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct TProcessSample {
  bool Valid = false;
  double Seconds = 0;             // monotonic clock when read
  std::int64_t RunNs = 0;         // time on a CPU (user + system), /proc/PID/schedstat
  double UserS = 0, SystemS = 0;  // utime and stime of /proc/PID/stat (1/100 s steps)
  std::int64_t Switches = 0;      // voluntary + involuntary context switches
  std::int64_t RssKb = 0, PeakRssKb = 0;  // VmRSS and VmHWM
  std::int64_t AnonKb = 0, FileKb = 0, ShmemKb = 0;
  int OpenFds = 0;
};

TProcessSample SampleProcess(pid_t Pid);

// The difference B - A per Count units, e.g. CPU seconds per 1000 ticks.
struct TCpuDelta {
  double RunS = 0, UserS = 0, SystemS = 0;
  std::int64_t Switches = 0;
  double WallS = 0;
};
TCpuDelta Delta(const TProcessSample& A, const TProcessSample& B);

// The largest VmRSS seen in Pid's /proc/PID/status, read over and over for
// Seconds: it catches a short peak that VmHWM, kept by the kernel from
// approximate counters, may miss.
std::int64_t MaxSampledRssKb(pid_t Pid, double Seconds);

// Resident memory of the mappings of one file (or of one kind: "[heap]",
// "[stack]", "[anonymous]", "[shared memory]"), from /proc/PID/smaps.
struct TMapping {
  std::string Name;
  std::int64_t RssKb = 0, PrivateKb = 0, AnonKb = 0;
};
// Largest resident set first.
std::vector<TMapping> ReadSmaps(pid_t Pid);

// The process's first child (as /proc lists them), or -1.
pid_t FirstChildOf(pid_t Pid);
double MonotonicSeconds();
