/*
 * Reads a process's text files under /proc and turns them into numbers: a snapshot of its CPU
 * time, memory and open files, the change between two snapshots, a sampled RSS peak and a table of
 * its mappings. A caller takes one snapshot on each side of the time it measures and gives Delta
 * the earlier one first. A file that cannot be read yields empty text or a failed open, which
 * comes back as Valid false, 0, -1 or an empty list.
 */
#include "ProcessStats.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

std::int64_t StatusField(const std::string& Status, const std::string& Name) {
  // The newline ties the match to the start of a line; without it "voluntary_ctxt_switches" would
  // also match the tail of "nonvoluntary_ctxt_switches".
  const std::size_t At = Status.find("\n" + Name + ":");
  if (At == std::string::npos) return 0;
  return std::stoll(Status.substr(At + Name.size() + 2));
}

}  // namespace

double MonotonicSeconds() {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

TProcessSample SampleProcess(pid_t Pid) {
  TProcessSample S;
  const std::string Dir = "/proc/" + std::to_string(Pid);
  S.Seconds = MonotonicSeconds();
  const std::string Sched = ReadAll(Dir + "/schedstat");
  const std::string Stat = ReadAll(Dir + "/stat");
  std::string Status(1, '\n');  // every field then follows a newline
  Status += ReadAll(Dir + "/status");
  // Status holds the added newline in any case, so a size of 1 means the file gave nothing.
  if (Sched.empty() || Stat.empty() || Status.size() < 2) return S;
  S.RunNs = std::stoll(Sched);
  // Fields after the command name, which is in parentheses and may hold spaces.
  std::istringstream Rest(Stat.substr(Stat.rfind(')') + 2));
  std::string Field;
  // Eleven reads leave the stream at field 14, utime, with stime after it.
  for (int I = 3; I <= 13; ++I) Rest >> Field;  // state .. cmajflt
  long long UTime = 0, STime = 0;
  Rest >> UTime >> STime;
  const double Hz = double(sysconf(_SC_CLK_TCK));
  S.UserS = double(UTime) / Hz;
  S.SystemS = double(STime) / Hz;
  S.Switches = StatusField(Status, "voluntary_ctxt_switches") + StatusField(Status, "nonvoluntary_ctxt_switches");
  S.RssKb = StatusField(Status, "VmRSS");
  S.PeakRssKb = StatusField(Status, "VmHWM");
  S.AnonKb = StatusField(Status, "RssAnon");
  S.FileKb = StatusField(Status, "RssFile");
  S.ShmemKb = StatusField(Status, "RssShmem");
  if (DIR* D = opendir((Dir + "/fd").c_str())) {
    while (dirent* E = readdir(D))
      if (E->d_name[0] != '.') ++S.OpenFds;
    closedir(D);
  }
  S.Valid = true;
  return S;
}

TCpuDelta Delta(const TProcessSample& A, const TProcessSample& B) {
  TCpuDelta D;
  D.RunS = double(B.RunNs - A.RunNs) * 1e-9;
  D.UserS = B.UserS - A.UserS;
  D.SystemS = B.SystemS - A.SystemS;
  D.Switches = B.Switches - A.Switches;
  D.WallS = B.Seconds - A.Seconds;
  return D;
}

pid_t FirstChildOf(pid_t Pid) {
  // With no child the text is empty, the extraction stops before converting anything and Child
  // keeps its -1.
  std::istringstream In(ReadAll("/proc/" + std::to_string(Pid) + "/task/" + std::to_string(Pid) + "/children"));
  long Child = -1;
  In >> Child;
  return pid_t(Child);
}

std::int64_t MaxSampledRssKb(pid_t Pid, double Seconds) {
  const int Fd = open(("/proc/" + std::to_string(Pid) + "/status").c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return 0;
  std::int64_t Max = 0;
  char Buffer[4096];
  for (const double End = MonotonicSeconds() + Seconds; MonotonicSeconds() < End;) {
    // Reading at offset 0 makes the kernel write the status text afresh, so one descriptor serves
    // every sample.
    const ssize_t N = pread(Fd, Buffer, sizeof Buffer - 1, 0);
    if (N <= 0) break;  // the process has ended
    Buffer[N] = 0;
    if (const char* At = std::strstr(Buffer, "\nVmRSS:")) Max = std::max<std::int64_t>(Max, std::atoll(At + 7));
  }
  close(Fd);
  return Max;
}

std::vector<TMapping> ReadSmaps(pid_t Pid) {
  std::map<std::string, TMapping> ByName;
  std::ifstream In("/proc/" + std::to_string(Pid) + "/smaps");
  TMapping* Current = nullptr;
  for (std::string Line; std::getline(In, Line);) {
    const std::size_t Colon = Line.find(':');
    // A mapping line has the '-' of its address range before the colon of its device number; a
    // field line such as "Rss: 12 kB" has no '-' before its colon.
    const bool Header = Colon == std::string::npos || Line.find('-') < Colon;
    if (Header) {
      // "start-end perms offset dev inode   path"
      std::istringstream Fields(Line);
      std::string Range, Perms, Offset, Device, Inode, Path;
      Fields >> Range >> Perms >> Offset >> Device >> Inode;
      std::getline(Fields, Path);
      Path.erase(0, Path.find_first_not_of(' '));
      if (Path.empty()) Path = "[anonymous]";
      else if (Path.rfind("/SYSV", 0) == 0 || Path.rfind("/memfd:", 0) == 0) Path = "[shared memory]";
      // Mappings with the same name add up in one entry, and the pointer stays good because
      // std::map does not move its elements on insertion.
      Current = &ByName[Path];
      Current->Name = Path;
      continue;
    }
    if (!Current) continue;
    const std::string Name = Line.substr(0, Colon);
    const std::int64_t Kb = std::atoll(Line.c_str() + Colon + 1);
    if (Name == "Rss") Current->RssKb += Kb;
    else if (Name == "Private_Clean" || Name == "Private_Dirty") Current->PrivateKb += Kb;
    else if (Name == "Anonymous") Current->AnonKb += Kb;
  }
  std::vector<TMapping> Out;
  for (auto& [Name, M] : ByName)
    if (M.RssKb > 0) Out.push_back(M);
  std::sort(Out.begin(), Out.end(), [](const TMapping& A, const TMapping& B) { return A.RssKb > B.RssKb; });
  return Out;
}
