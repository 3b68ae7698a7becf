// Measures the real program on a private Xvfb with public tools: CPU time per
// 1000 ticks of the program and of the X server (/proc/PID/schedstat and
// /proc/PID/stat, perf stat as a cross-check), wake-ups while idle (strace on
// the loop's poll), the tick period (strace -ttt on the writes that present
// the band), peak and growing RSS (/usr/bin/time -v, /proc/PID/status) and the
// time from start to the mapped window; with MIT-SHM on and off.
//   bench_program PATH/TO/sky [--drift-seconds=30] [--idle-seconds=10]
//                 [--period-ticks=1000] [--startup-runs=10] [--long-seconds=0]
//                 [--floor-ticks=300]
// The floor is what the machine charges any loop that wakes every 30 ms,
// copies the band and sends one request (see WakeFloor.h).
// Prints figures and ratios; asserts nothing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProcessStats.h"
#include "StartupTime.h"
#include "SyscallTrace.h"
#include "TickPeriod.h"
#include "WakeFloor.h"
#include "harness/RealProgram.h"
#include "harness/XvfbServer.h"

namespace {

constexpr double TickMs = 30.0;
// Goals and the reference programs (SDL2, Tk, GTK 3 + cairo) measured under Xvfb.
constexpr double GoalProgramS = 0.08, GoalServerS = 0.06, GoalRssMb = 8.0, GoalStartupMs = 50.0;
constexpr double ReferenceBestS = 0.42;

struct TOptions {
  double DriftSeconds = 30;
  double IdleSeconds = 10;
  int PeriodTicks = 1000;
  int StartupRuns = 10;
  double LongSeconds = 0;
  int FloorTicks = 300;
};

void Sleep(double Seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(Seconds)); }

double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
}

// The lines /usr/bin/time -v writes, by name ("Maximum resident set size (kbytes)").
std::map<std::string, std::string> TimeReport(const std::string& Stderr, std::string& ProgramStderr) {
  std::map<std::string, std::string> R;
  std::size_t Start = Stderr.find("\tCommand being timed:");
  const std::size_t NonZero = Stderr.rfind("Command exited with non-zero status", Start);
  const std::size_t Terminated = Stderr.rfind("Command terminated by signal", Start);
  std::size_t Own = Start;
  if (NonZero != std::string::npos) Own = std::min(Own, NonZero);
  if (Terminated != std::string::npos) Own = std::min(Own, Terminated);
  ProgramStderr = Stderr.substr(0, Own);
  if (Start == std::string::npos) return R;
  std::istringstream In(Stderr.substr(Start));
  for (std::string Line; std::getline(In, Line);) {
    const std::size_t Colon = Line.rfind(": ");
    if (Colon == std::string::npos) continue;
    std::string Name = Line.substr(0, Colon);
    Name.erase(0, Name.find_first_not_of("\t "));
    R[Name] = Line.substr(Colon + 2);
  }
  return R;
}

// perf stat's task-clock (ms) and context switches of Pid over Seconds, if perf works here.
struct TPerfStat {
  bool Valid = false;
  double TaskClockMs = 0;
  double Switches = 0;
};

class TPerfRun {
 public:
  explicit TPerfRun(pid_t Pid) : Path("/tmp/sky-bench-perf-" + std::to_string(Pid) + ".csv") {
    if (ProgramInstalled("perf"))
      Perf = std::make_unique<TChildProcess>(std::vector<std::string>{
          "perf", "stat", "-x", ",", "-o", Path, "-e", "task-clock,context-switches", "-p", std::to_string(Pid)});
  }
  TPerfStat Stop() {
    TPerfStat S;
    if (!Perf) return S;
    Perf->Signal(SIGINT);
    Perf->WaitExit(10000);
    std::ifstream In(Path);
    for (std::string Line; std::getline(In, Line);) {
      std::vector<std::string> F;
      std::stringstream L(Line);
      for (std::string X; std::getline(L, X, ',');) F.push_back(X);
      if (F.size() < 3 || F[0].empty() || !std::isdigit(static_cast<unsigned char>(F[0][0]))) continue;
      if (F[2].find("task-clock") != std::string::npos) {
        S.TaskClockMs = std::atof(F[0].c_str());
        S.Valid = true;
      } else if (F[2].find("context-switches") != std::string::npos) {
        S.Switches = std::atof(F[0].c_str());
      }
    }
    unlink(Path.c_str());
    return S;
  }

 private:
  std::string Path;
  std::unique_ptr<TChildProcess> Perf;
};

struct TModeFigures {
  bool Valid = false;
  double Ticks = 0;
  TCpuDelta Program, Server;
  TPerfStat PerfProgram, PerfServer;
  double PerfSeconds = 0;
  TPeriodStats Period;
  std::int64_t RssAfterPressKb = 0, RssEndKb = 0, PeakRssKb = 0, AnonKb = 0, FileKb = 0, ShmemKb = 0;
  int FdsAfterPress = 0, FdsEnd = 0;
  std::string TimeMaxRssKb, ExitStatus, ProgramStderr;
  std::vector<std::int64_t> LongRunRssKb;  // every 10 s of the long run
  // Idle, before the first press (measured with MIT-SHM on only).
  bool IdleMeasured = false;
  TCpuDelta Idle;
  int IdlePollReturns = -1;
  std::int64_t RssIdleKb = 0;
};

double Per1000(double Seconds, double Ticks) { return Ticks > 0 ? Seconds / Ticks * 1000.0 : 0; }

void PrintCpu(const char* Who, const TCpuDelta& D, double Ticks) {
  std::printf("    %-10s %.4f s per 1000 ticks (schedstat); /proc/PID/stat user %.2f + sys %.2f s over %.0f ticks = %.3f s per 1000; %.2f context switches per tick\n",
              Who, Per1000(D.RunS, Ticks), D.UserS, D.SystemS, Ticks, Per1000(D.UserS + D.SystemS, Ticks),
              Ticks > 0 ? double(D.Switches) / Ticks : 0);
}

TModeFigures MeasureMode(const std::string& Sky, TXvfbServer& Server, bool Shm, const TOptions& O) {
  TModeFigures F;
  TChildProcess::TEnv Env;
  if (Shm)
    Env.emplace_back("SKY_NO_SHM", std::nullopt);
  else
    Env.emplace_back("SKY_NO_SHM", "1");
  const bool Timed = access("/usr/bin/time", X_OK) == 0;
  std::vector<std::string> Wrapper;
  if (Timed) Wrapper = {"/usr/bin/time", "-v"};
  TRealProgram P(Sky, Server.Display(), Env, Wrapper);
  if (!P.WaitWindow(10000)) {
    std::printf("  the program's window did not appear: %s\n", P.Process().Stderr().c_str());
    return F;
  }
  const pid_t Pid = P.Pid();
  Sleep(1.0);  // the first expose and present are served

  if (Shm && O.IdleSeconds > 0) {
    const TProcessSample A = SampleProcess(Pid);
    Sleep(O.IdleSeconds);
    const TProcessSample B = SampleProcess(Pid);
    F.Idle = Delta(A, B);
    F.RssIdleKb = B.RssKb;
    std::string Error;
    const std::vector<TSyscall> Polls =
        TraceSyscalls(Pid, "poll,ppoll,select,pselect6,epoll_wait,epoll_pwait", O.IdleSeconds, Error);
    if (Error.empty() || !Polls.empty())
      F.IdlePollReturns = int(std::count_if(Polls.begin(), Polls.end(), [](const TSyscall& S) { return S.Returned(); }));
    else
      std::printf("  (no poll count: %s)\n", Error.c_str());
    F.IdleMeasured = true;
  }

  if (!P.Press()) {
    std::printf("  the press did not paint the sky: %s\n", P.Process().Stderr().c_str());
    return F;
  }
  Sleep(1.0);
  const TProcessSample Pressed = SampleProcess(Pid);
  F.RssAfterPressKb = Pressed.RssKb;
  F.FdsAfterPress = Pressed.OpenFds;

  // CPU with nothing attached to either process.
  const TProcessSample A = SampleProcess(Pid), XA = SampleProcess(Server.Id());
  Sleep(O.DriftSeconds);
  const TProcessSample B = SampleProcess(Pid), XB = SampleProcess(Server.Id());
  F.Program = Delta(A, B);
  F.Server = Delta(XA, XB);
  F.Ticks = F.Program.WallS * 1000.0 / TickMs;

  // The same with perf stat, briefly, as a cross-check.
  {
    TPerfRun PerfProgram(Pid), PerfServer(Server.Id());
    F.PerfSeconds = std::min(10.0, O.DriftSeconds);
    Sleep(F.PerfSeconds);
    F.PerfProgram = PerfProgram.Stop();
    F.PerfServer = PerfServer.Stop();
  }

  // Tick period from the presents as they are sent.
  {
    std::string Error;
    const double Seconds = (O.PeriodTicks + 2) * TickMs / 1000.0 + 0.5;
    const std::vector<TSyscall> Writes = TraceSyscalls(Pid, "write,writev,sendmsg,sendto", Seconds, Error);
    if (!Error.empty() && Writes.empty()) std::printf("  (no tick period: %s)\n", Error.c_str());
    F.Period = PeriodStats(PresentTimes(Writes, TickMs / 3), TickMs, O.PeriodTicks);
  }

  for (double T = 0; T < O.LongSeconds; T += 10) {
    Sleep(std::min(10.0, O.LongSeconds - T));
    F.LongRunRssKb.push_back(SampleProcess(Pid).RssKb);
  }

  const TProcessSample End = SampleProcess(Pid);
  F.RssEndKb = End.RssKb;
  F.PeakRssKb = End.PeakRssKb;
  F.AnonKb = End.AnonKb;
  F.FileKb = End.FileKb;
  F.ShmemKb = End.ShmemKb;
  F.FdsEnd = End.OpenFds;

  P.SendDeleteWindow();
  if (!P.WaitExit(10000)) {
    std::printf("  the program did not end after WM_DELETE_WINDOW\n");
    return F;
  }
  std::string Own;
  const std::map<std::string, std::string> Report = TimeReport(P.Process().Stderr(), Own);
  F.ProgramStderr = Own;
  if (Timed) {
    if (auto It = Report.find("Maximum resident set size (kbytes)"); It != Report.end()) F.TimeMaxRssKb = It->second;
    if (auto It = Report.find("Exit status"); It != Report.end()) F.ExitStatus = It->second;
  } else if (WIFEXITED(P.ExitStatus())) {
    F.ExitStatus = std::to_string(WEXITSTATUS(P.ExitStatus()));
  }
  F.Valid = true;
  return F;
}

void PrintMode(const char* Name, const TModeFigures& F) {
  std::printf("\n%s\n", Name);
  if (!F.Valid) {
    std::printf("  (not measured)\n");
    return;
  }
  if (F.IdleMeasured) {
    std::printf("  idle before the first press, %.1f s: CPU %.6f s (schedstat), %.2f s (/proc/PID/stat), %lld context switches, ",
                F.Idle.WallS, F.Idle.RunS, F.Idle.UserS + F.Idle.SystemS, static_cast<long long>(F.Idle.Switches));
    if (F.IdlePollReturns >= 0)
      std::printf("%d poll returns (strace, a further %.0f s)\n", F.IdlePollReturns, F.Idle.WallS);
    else
      std::printf("poll returns not counted\n");
  }
  std::printf("  drift, %.1f s = %.0f ticks:\n", F.Program.WallS, F.Ticks);
  PrintCpu("program", F.Program, F.Ticks);
  PrintCpu("X server", F.Server, F.Ticks);
  if (F.PerfProgram.Valid && F.PerfServer.Valid) {
    const double PerfTicks = F.PerfSeconds * 1000.0 / TickMs;
    std::printf("    perf stat over %.0f s: program task-clock %.4f s per 1000 ticks (%.2f switches per tick), X server %.4f s per 1000 ticks\n",
                F.PerfSeconds, Per1000(F.PerfProgram.TaskClockMs / 1000.0, PerfTicks), F.PerfProgram.Switches / PerfTicks,
                Per1000(F.PerfServer.TaskClockMs / 1000.0, PerfTicks));
  } else {
    std::printf("    perf stat: not available here\n");
  }
  const TPeriodStats& S = F.Period;
  if (S.Intervals > 0)
    std::printf("  tick period over %d ticks (strace -ttt, first write of each present): mean %.4f ms (%+.4f ms off 30), stdev %.3f ms, min %.3f, max %.3f, 99th percentile deviation %.3f ms; lag behind the schedule at the end %+.3f ms, largest %.3f ms, trend %+.4f ms per 1000 ticks\n",
                S.Intervals, S.MeanMs, S.MeanMs - TickMs, S.StdevMs, S.MinMs, S.MaxMs, S.P99DeviationMs, S.EndLagMs,
                S.MaxLagMs, S.LagTrendMsPer1000);
  std::printf("  memory: RSS %lld kB after the press, %lld kB at the end (growth %+lld kB); peak (VmHWM) %lld kB = %.2f MB; /usr/bin/time -v maximum RSS %s kB; at the end anon %lld + file %lld + shmem %lld kB\n",
              static_cast<long long>(F.RssAfterPressKb), static_cast<long long>(F.RssEndKb),
              static_cast<long long>(F.RssEndKb - F.RssAfterPressKb), static_cast<long long>(F.PeakRssKb),
              double(F.PeakRssKb) / 1024.0, F.TimeMaxRssKb.empty() ? "?" : F.TimeMaxRssKb.c_str(),
              static_cast<long long>(F.AnonKb), static_cast<long long>(F.FileKb), static_cast<long long>(F.ShmemKb));
  if (!F.LongRunRssKb.empty()) {
    std::printf("  long run, %zu s more of drift: RSS every 10 s", F.LongRunRssKb.size() * 10);
    for (std::int64_t Kb : F.LongRunRssKb) std::printf(" %lld", static_cast<long long>(Kb));
    std::printf(" kB\n");
  }
  std::printf("  open files %d after the press, %d at the end; exit status after WM_DELETE_WINDOW %s; stderr %s\n",
              F.FdsAfterPress, F.FdsEnd, F.ExitStatus.c_str(), F.ProgramStderr.empty() ? "empty" : ("\"" + F.ProgramStderr + "\"").c_str());
}

std::string LoadAverage() {
  std::ifstream In("/proc/loadavg");
  std::string A, B, C;
  In >> A >> B >> C;
  return A + " " + B + " " + C;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH/TO/sky [--drift-seconds=S] [--idle-seconds=S] [--period-ticks=N] [--startup-runs=N] [--long-seconds=S]\n", argv[0]);
    return 2;
  }
  const std::string Sky = argv[1];
  TOptions O;
  for (int I = 2; I < argc; ++I) {
    const std::string A = argv[I];
    const std::size_t Eq = A.find('=');
    const std::string Name = A.substr(0, Eq), Value = Eq == std::string::npos ? "" : A.substr(Eq + 1);
    if (Name == "--drift-seconds") O.DriftSeconds = std::atof(Value.c_str());
    else if (Name == "--idle-seconds") O.IdleSeconds = std::atof(Value.c_str());
    else if (Name == "--period-ticks") O.PeriodTicks = std::atoi(Value.c_str());
    else if (Name == "--startup-runs") O.StartupRuns = std::atoi(Value.c_str());
    else if (Name == "--long-seconds") O.LongSeconds = std::atof(Value.c_str());
    else if (Name == "--floor-ticks") O.FloorTicks = std::atoi(Value.c_str());
    else {
      std::fprintf(stderr, "unknown option %s\n", A.c_str());
      return 2;
    }
  }
  for (const char* Tool : {"Xvfb", "xdotool", "strace"})
    if (!ProgramInstalled(Tool)) {
      std::fprintf(stderr, "%s is not installed\n", Tool);
      return 1;
    }

  std::printf("The program on a private Xvfb (1280x1024x24, no window manager); %ld cores, load average %s\n",
              sysconf(_SC_NPROCESSORS_ONLN), LoadAverage().c_str());
  TXvfbServer Server;
  if (!Server.Start("1280x1024x24")) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }

  std::string Error;
  const std::vector<TStartupRun> Runs = MeasureStartup(Sky, Server.Display(), {}, O.StartupRuns, Error);
  std::vector<double> Mapped;
  int CleanExits = 0;
  for (const TStartupRun& R : Runs) {
    Mapped.push_back(R.MappedMs);
    if (WIFEXITED(R.ExitStatus) && WEXITSTATUS(R.ExitStatus) == 0) ++CleanExits;
  }
  const double StartupMs = Median(Mapped);
  if (!Mapped.empty())
    std::printf("\nstart-up to the mapped window (fork to MapNotify), %zu runs: median %.1f ms, min %.1f, max %.1f; %d of them ended with exit code 0 on WM_DELETE_WINDOW\n",
                Mapped.size(), StartupMs, *std::min_element(Mapped.begin(), Mapped.end()),
                *std::max_element(Mapped.begin(), Mapped.end()), CleanExits);
  else
    std::printf("\nstart-up not measured: %s\n", Error.c_str());

  std::fflush(stdout);
  const TModeFigures On = MeasureMode(Sky, Server, true, O);
  PrintMode("MIT-SHM on", On);
  std::fflush(stdout);
  TOptions OffOptions = O;
  OffOptions.LongSeconds = 0;
  const TModeFigures Off = MeasureMode(Sky, Server, false, OffOptions);
  PrintMode("MIT-SHM off (SKY_NO_SHM=1)", Off);

  TWakeFloor Floor;
  if (O.FloorTicks > 0) {
    Floor = MeasureWakeFloor(O.FloorTicks);
    if (Floor.Valid)
      std::printf("\nplatform floor, %d ticks each: a bare 30 ms timer wake %.1f us; the band copied cold +%.1f us; one 40-byte write to a sleeping peer +%.1f us (the peer pays %.1f us a message): %.4f s per 1000 ticks\n",
                  O.FloorTicks, Floor.WakeUs, Floor.CopyUs, Floor.WriteUs, Floor.PeerUs, Floor.TotalS());
  }

  std::printf("\nSummary (ratios from this run; goal ratio <= 1 meets the goal)\n");
  if (!Mapped.empty())
    std::printf("  start-up to mapped window      %8.1f ms     goal %5.0f ms   ratio %.2f\n", StartupMs, GoalStartupMs,
                StartupMs / GoalStartupMs);
  if (On.Valid) {
    const double Prog = Per1000(On.Program.RunS, On.Ticks), Serv = Per1000(On.Server.RunS, On.Ticks);
    std::printf("  program CPU per 1000 ticks     %8.4f s      goal %5.2f s    ratio %.2f  (best reference program %.2f s: ratio %.2f)\n",
                Prog, GoalProgramS, Prog / GoalProgramS, ReferenceBestS, Prog / ReferenceBestS);
    if (Floor.Valid)
      std::printf("  program / platform floor       %8.2f        (the floor alone is %.2f of the goal)\n", Prog / Floor.TotalS(),
                  Floor.TotalS() / GoalProgramS);
    std::printf("  X server CPU per 1000 ticks    %8.4f s      goal %5.2f s    ratio %.2f  (X server / program %.2f)\n", Serv,
                GoalServerS, Serv / GoalServerS, Prog > 0 ? Serv / Prog : 0);
    if (Floor.Valid && Floor.PeerUs > 0)
      std::printf("  X server / the peer's floor    %8.2f        (a process woken by one message costs %.4f s per 1000)\n",
                  Serv / (Floor.PeerUs * 1e-3), Floor.PeerUs * 1e-3);
    if (Off.Valid) {
      const double ProgOff = Per1000(Off.Program.RunS, Off.Ticks), ServOff = Per1000(Off.Server.RunS, Off.Ticks);
      std::printf("  without MIT-SHM: program       %8.4f s      (off / on %.2f); X server %.4f s (off / on %.2f)\n", ProgOff,
                  Prog > 0 ? ProgOff / Prog : 0, ServOff, Serv > 0 ? ServOff / Serv : 0);
    }
    if (On.IdleMeasured)
      std::printf("  idle %.0f s before the press     CPU %.6f s, %lld context switches, %d poll returns   goal: none\n",
                  On.Idle.WallS, On.Idle.RunS, static_cast<long long>(On.Idle.Switches), On.IdlePollReturns);
    if (On.Period.Intervals > 0)
      std::printf("  tick period                    %8.4f ms    goal 30 +- 0.3 ms; 99th percentile deviation %.3f ms; lag at the end %+.3f ms\n",
                  On.Period.MeanMs, On.Period.P99DeviationMs, On.Period.EndLagMs);
    std::printf("  peak RSS                       %8.2f MB     goal %5.1f MB   ratio %.2f; growth over the drift %+lld kB\n",
                double(On.PeakRssKb) / 1024.0, GoalRssMb, double(On.PeakRssKb) / 1024.0 / GoalRssMb,
                static_cast<long long>(On.RssEndKb - On.RssAfterPressKb));
  }
  return 0;
}
