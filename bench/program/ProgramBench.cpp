// Measures the real program on a private Xvfb with public tools, beside the
// floor: a bare Xlib client that does the least any program could for the
// animation (see FloorClient.cpp). The two run alternately on the same server
// for the same time, several rounds; CPU per 1000 ticks of each and of the X
// server comes from /proc/PID/schedstat (nanoseconds), and the program's
// figures are given as ratios to the floor's of the same round, with their
// medians. Also measured: wake-ups while idle (perf trace, or strace, on the
// loop's poll), the tick period (the same on the writes that present the band), peak and
// growing RSS (/proc/PID/status, /usr/bin/time -v) and where the resident
// memory lies (/proc/PID/smaps), the time from start to the mapped window,
// perf stat as a cross-check; with MIT-SHM on and off.
//   bench_program PATH/TO/sky [--rounds=5] [--drift-seconds=10] [--idle-seconds=10]
//                 [--period-ticks=1000] [--startup-runs=20] [--long-seconds=0]
//                 [--compare=PATH/TO/other/sky] [--cpu-only]
// --compare measures another build of the program (say, before a change) in
// the same rounds, so that the two ratios come from the same conditions;
// --cpu-only measures the rounds and nothing else.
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
#include "harness/RealProgram.h"
#include "harness/XvfbServer.h"

namespace {

// The ticks of a CPU measurement are not counted but reckoned from wall time at this period, for
// the floor and the program alike: 30 s make 1000 ticks.
constexpr double TickMs = 30.0;
// Goals: CPU as ratios to the floor's in the same round, memory and start-up absolute.
constexpr double GoalProgramRatio = 1.2, GoalServerRatio = 1.0, GoalRssMb = 6.0, GoalStartupMs = 20.0;

// Each default holds unless main finds the option on the command line. Numbers go through atoi and
// atof, so a value that is no number becomes 0.
struct TOptions {
  int Rounds = 5;
  double DriftSeconds = 10;  // of each process in each round
  double IdleSeconds = 10;
  int PeriodTicks = 1000;
  int StartupRuns = 20;
  double LongSeconds = 0;
  std::string Compare;
  bool CpuOnly = false;
};

void Sleep(double Seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(Seconds)); }

// Takes its own copy because it sorts. An even count gives the mean of the middle two, so 1, 2, 4,
// 10 yields 3, and an empty list gives 0.
double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
}

// The lines /usr/bin/time -v writes, by name ("Maximum resident set size (kbytes)").
std::map<std::string, std::string> TimeReport(const std::string& Stderr, std::string& ProgramStderr) {
  std::map<std::string, std::string> R;
  // The program and time share one stderr, and the report comes last, so the text is cut where
  // time's own lines begin. A failed or killed command adds one more line before this heading,
  // which the two searches backwards from Start find.
  std::size_t Start = Stderr.find("\tCommand being timed:");
  const std::size_t NonZero = Stderr.rfind("Command exited with non-zero status", Start);
  const std::size_t Terminated = Stderr.rfind("Command terminated by signal", Start);
  std::size_t Own = Start;
  if (NonZero != std::string::npos) Own = std::min(Own, NonZero);
  if (Terminated != std::string::npos) Own = std::min(Own, Terminated);
  // With none of the markers found Own is npos, and the whole text counts as the program's.
  ProgramStderr = Stderr.substr(0, Own);
  if (Start == std::string::npos) return R;
  std::istringstream In(Stderr.substr(Start));
  for (std::string Line; std::getline(In, Line);) {
    // The last colon and space divide name from value, since a name may hold colons itself:
    // "Elapsed (wall clock) time (h:mm:ss or m:ss): 0:05.12" gives 0:05.12.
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
  // Set by the task-clock line alone; Switches stays 0 if perf gives no count for it.
  bool Valid = false;
  double TaskClockMs = 0;
  double Switches = 0;
};

// Runs perf stat on a living process from construction until Stop, which ends perf and reads the
// counts from its CSV file. The file name carries the process id, so that two runs at once, on the
// program and on the X server, keep apart. Without perf installed nothing is started and Stop
// returns figures with Valid false.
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
    // perf stat attached to a process counts until interrupted and writes its results on the way
    // out, so the wait has to come before the file is read.
    Perf->Signal(SIGINT);
    Perf->WaitExit(10000);
    std::ifstream In(Path);
    for (std::string Line; std::getline(In, Line);) {
      std::vector<std::string> F;
      std::stringstream L(Line);
      for (std::string X; std::getline(L, X, ',');) F.push_back(X);
      // A CSV line holds value, unit and event, as in "12.34,msec,task-clock". Comment lines and
      // values such as "<not counted>" do not start with a digit and are passed over.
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
  // MeasureMode sets this as its last step. An early return may leave some figures filled in, but
  // PrintMode shows none of them while this is false.
  bool Valid = false;
  TPerfStat PerfProgram, PerfServer;
  double PerfSeconds = 0;
  TPeriodStats Period;
  std::string PeriodTool, PollTool;
  std::int64_t RssAfterPressKb = 0, RssEndKb = 0, PeakRssKb = 0, AnonKb = 0, FileKb = 0, ShmemKb = 0;
  int FdsAfterPress = 0, FdsEnd = 0;
  std::string TimeMaxRssKb, ExitStatus, ProgramStderr;
  std::vector<std::int64_t> LongRunRssKb;  // every 10 s of the long run
  std::vector<TMapping> Memory;            // /proc/PID/smaps at the end
  // Idle, before the first press (measured with MIT-SHM on only).
  bool IdleMeasured = false;
  TCpuDelta Idle;
  // -1 means not counted, which differs from 0, a loop that did not wake at all.
  int IdlePollReturns = -1;
  std::int64_t RssIdleKb = 0;
};

// Scales CPU seconds to 1000 ticks: 0.02 s over 500 ticks gives 0.04. No ticks give 0 instead of a
// division by zero.
double Per1000(double Seconds, double Ticks) { return Ticks > 0 ? Seconds / Ticks * 1000.0 : 0; }

// Takes one run of the program through all its phases in a fixed order: idle, press, perf stat,
// trace of the writes, long run, memory, closing. The idle figures must come before the press, and
// each later phase relies on the same process still running.
TModeFigures MeasureMode(const std::string& Sky, TXvfbServer& Server, bool Shm, const TOptions& O) {
  TModeFigures F;
  TChildProcess::TEnv Env;
  if (Shm)
    Env.emplace_back("SKY_NO_SHM", std::nullopt);
  else
    Env.emplace_back("SKY_NO_SHM", "1");
  const bool Timed = access("/usr/bin/time", X_OK) == 0;
  std::vector<std::string> Wrapper;
  // time passes the program's stderr through and adds its report to it, which is why TimeReport
  // has to take the two apart below.
  if (Timed) Wrapper = {"/usr/bin/time", "-v"};
  TRealProgram P(Sky, Server.Display(), Env, Wrapper);
  if (!P.WaitWindow(10000)) {
    std::printf("  the program's window did not appear: %s\n", P.Process().Stderr().c_str());
    return F;
  }
  const pid_t Pid = P.Pid();
  Sleep(1.0);  // the first expose and present are served

  if (Shm && O.IdleSeconds > 0) {
    // CPU and switches are sampled before the tracer is attached, because tracing stops the
    // process at its system calls and would add to both. The polls are then counted over a second
    // stretch of the same length.
    const TProcessSample A = SampleProcess(Pid);
    Sleep(O.IdleSeconds);
    const TProcessSample B = SampleProcess(Pid);
    F.Idle = Delta(A, B);
    F.RssIdleKb = B.RssKb;
    std::string Error;
    const std::vector<TSyscall> Polls =
        TraceSyscalls(Pid, "poll,ppoll,select,pselect6,epoll_wait,epoll_pwait,epoll_pwait2", O.IdleSeconds, Error, &F.PollTool);
    // Calls that were seen are counted even if the tracer also reported an error. A poll still
    // waiting when the trace ends has not returned and is left out, since the figure stands for
    // wake-ups.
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
  // The base for the memory growth: taken a second after the press, so that what the first
  // painting allocates is not counted as growth.
  const TProcessSample Pressed = SampleProcess(Pid);
  F.RssAfterPressKb = Pressed.RssKb;
  F.FdsAfterPress = Pressed.OpenFds;

  // CPU as perf stat counts it, as a cross-check of the rounds' schedstat figures.
  {
    // Both counters start before the sleep and are stopped after it, so the program and the X
    // server are measured over the same stretch.
    TPerfRun PerfProgram(Pid), PerfServer(Server.Id());
    F.PerfSeconds = O.DriftSeconds;
    Sleep(F.PerfSeconds);
    F.PerfProgram = PerfProgram.Stop();
    F.PerfServer = PerfServer.Stop();
  }

  // Tick period from the presents as they are sent.
  {
    std::string Error;
    // Two ticks and half a second more than needed, so that the wanted number of intervals still
    // fits when tracing starts in the middle of a tick: 1000 ticks give 30.56 s.
    const double Seconds = (O.PeriodTicks + 2) * TickMs / 1000.0 + 0.5;
    const std::vector<TSyscall> Writes =
        TraceSyscalls(Pid, "write,writev,sendmsg,sendto", Seconds, Error, &F.PeriodTool);
    if (!Error.empty() && Writes.empty()) std::printf("  (no tick period: %s)\n", Error.c_str());
    F.Period = PeriodStats(PresentTimes(Writes, TickMs / 3), TickMs, O.PeriodTicks);
  }

  // With LongSeconds 0 nothing is sampled, and PrintMode leaves the line out because the list is
  // empty.
  for (double T = 0; T < O.LongSeconds; T += 10) {
    Sleep(std::min(10.0, O.LongSeconds - T));
    F.LongRunRssKb.push_back(SampleProcess(Pid).RssKb);
  }

  // Must come before the window is closed: the /proc entries these figures are read from go away
  // with the process.
  F.Memory = ReadSmaps(Pid);
  const TProcessSample End = SampleProcess(Pid);
  F.RssEndKb = End.RssKb;
  F.PeakRssKb = End.PeakRssKb;
  F.AnonKb = End.AnonKb;
  F.FileKb = End.FileKb;
  F.ShmemKb = End.ShmemKb;
  F.FdsEnd = End.OpenFds;

  P.SendDeleteWindow();
  // Waiting comes before reading stderr, because time writes its report after the program has
  // ended.
  if (!P.WaitExit(10000)) {
    std::printf("  the program did not end after WM_DELETE_WINDOW\n");
    return F;
  }
  std::string Own;
  const std::map<std::string, std::string> Report = TimeReport(P.Process().Stderr(), Own);
  F.ProgramStderr = Own;
  // Under the wrapper the program's exit code is taken from time's report; without it the wait
  // status tells. A program that a signal ended without the wrapper leaves ExitStatus empty.
  if (Timed) {
    if (auto It = Report.find("Maximum resident set size (kbytes)"); It != Report.end()) F.TimeMaxRssKb = It->second;
    if (auto It = Report.find("Exit status"); It != Report.end()) F.ExitStatus = It->second;
  } else if (WIFEXITED(P.ExitStatus())) {
    F.ExitStatus = std::to_string(WEXITSTATUS(P.ExitStatus()));
  }
  F.Valid = true;
  return F;
}

// The mappings that hold the most resident memory, and the rest summed.
void PrintMemory(const std::vector<TMapping>& Memory) {
  if (Memory.empty()) return;
  std::int64_t Total = 0;
  for (const TMapping& M : Memory) Total += M.RssKb;
  std::printf("  resident memory by mapping (/proc/PID/smaps at the end, %lld kB):", static_cast<long long>(Total));
  std::int64_t Rest = 0;
  for (std::size_t I = 0; I < Memory.size(); ++I) {
    const TMapping& M = Memory[I];
    // ReadSmaps sorts by resident size, so the first twelve are the largest.
    if (I >= 12) {
      Rest += M.RssKb;
      continue;
    }
    // Keeps the file name of a path, "/usr/lib/libc.so.6" becoming "libc.so.6". A name without a
    // slash, such as "[heap]", stays whole because npos + 1 is 0.
    const std::string Name = M.Name.substr(M.Name.rfind('/') + 1);
    std::printf("%s %s %lld (private %lld)", I ? "," : "", Name.c_str(), static_cast<long long>(M.RssKb),
                static_cast<long long>(M.PrivateKb));
  }
  // Rest is above 0 only if there are more than twelve mappings, so the unsigned subtraction
  // cannot wrap.
  if (Rest > 0) std::printf(", %zu others %lld", Memory.size() - 12, static_cast<long long>(Rest));
  std::printf(" kB\n");
}

// Prints what one MeasureMode run gathered and skips the lines whose phase gave nothing, judging
// each by its own mark: IdleMeasured, Valid of both perf results, the number of intervals, an
// empty list.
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
      std::printf("%d poll returns (%s, a further %.0f s)\n", F.IdlePollReturns, F.PollTool.c_str(), F.Idle.WallS);
    else
      std::printf("poll returns not counted\n");
  }
  if (F.PerfProgram.Valid && F.PerfServer.Valid) {
    // perf stat ran for a set time, so the ticks follow from it: 10 s at 30 ms are 333.3. The
    // task-clock comes in milliseconds and is divided by 1000 before scaling.
    const double PerfTicks = F.PerfSeconds * 1000.0 / TickMs;
    std::printf("    perf stat over %.0f s: program task-clock %.4f s per 1000 ticks (%.2f switches per tick), X server %.4f s per 1000 ticks\n",
                F.PerfSeconds, Per1000(F.PerfProgram.TaskClockMs / 1000.0, PerfTicks), F.PerfProgram.Switches / PerfTicks,
                Per1000(F.PerfServer.TaskClockMs / 1000.0, PerfTicks));
  } else {
    std::printf("    perf stat: not available here\n");
  }
  const TPeriodStats& S = F.Period;
  if (S.Intervals > 0)
    std::printf("  tick period over %d ticks (%s, first write of each present): mean %.4f ms (%+.4f ms off 30), stdev %.3f ms, min %.3f, max %.3f, 99th percentile deviation %.3f ms; lag behind the schedule at the end %+.3f ms, largest %.3f ms, trend %+.4f ms per 1000 ticks\n",
                S.Intervals, F.PeriodTool.c_str(), S.MeanMs, S.MeanMs - TickMs, S.StdevMs, S.MinMs, S.MaxMs, S.P99DeviationMs, S.EndLagMs,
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
  PrintMemory(F.Memory);
  std::printf("  open files %d after the press, %d at the end; exit status after WM_DELETE_WINDOW %s; stderr %s\n",
              F.FdsAfterPress, F.FdsEnd, F.ExitStatus.c_str(), F.ProgramStderr.empty() ? "empty" : ("\"" + F.ProgramStderr + "\"").c_str());
}

std::string LoadAverage() {
  std::ifstream In("/proc/loadavg");
  std::string A, B, C;
  In >> A >> B >> C;
  return A + " " + B + " " + C;
}

// CPU of one client and of the X server while the client draws the animation.
struct TDrift {
  // True only if all four samples, two of the client and two of the server, could be read.
  bool Valid = false;
  TCpuDelta Client, Server;
  std::int64_t PeakRssKb = 0;
  // Uses the wall time between the two samples, not the time asked for, so a sleep that overruns
  // does not distort the figures per tick.
  double Ticks() const { return Client.WallS * 1000.0 / TickMs; }
  double ClientS() const { return Per1000(Client.RunS, Ticks()); }
  // Divides by the client's ticks too, which makes the server's cost one per tick of the animation
  // it served.
  double ServerS() const { return Per1000(Server.RunS, Ticks()); }
};

// Measures a client that is already drawing, whichever it is, so that the floor and the program go
// through the same steps and their figures can be divided by one another.
TDrift SampleDrift(pid_t Pid, TXvfbServer& Server, double Seconds) {
  TDrift D;
  Sleep(1.0);  // the first presents are served and the loop has settled
  // Client and server are read in the same order at both ends, which keeps the two intervals
  // nearly equal in length and position.
  const TProcessSample A = SampleProcess(Pid), XA = SampleProcess(Server.Id());
  Sleep(Seconds);
  const TProcessSample B = SampleProcess(Pid), XB = SampleProcess(Server.Id());
  D.Client = Delta(A, B);
  D.Server = Delta(XA, XB);
  D.PeakRssKb = B.PeakRssKb;
  D.Valid = A.Valid && B.Valid && XA.Valid && XB.Valid;
  return D;
}

TDrift MeasureFloor(const std::string& Floor, TXvfbServer& Server, double Seconds) {
  TChildProcess P({Floor}, {{"DISPLAY", Server.Display()}});
  // The floor client prints this after its first Expose, just before its ticks begin, so its
  // start-up cost stays out of the sample.
  if (!P.WaitForOutput("ready", 10000)) {
    std::printf("  the floor client did not start: %s\n", P.Stderr().c_str());
    return {};
  }
  return SampleDrift(P.Id(), Server, Seconds);
}

// Starts the program afresh for one round and samples it after a successful press. It runs without
// the time wrapper and without any tracer, so nothing but the program itself is measured. A window
// that does not appear or a press that does not paint gives a result with Valid false, and main
// leaves it out of the ratios.
TDrift MeasureProgramDrift(const std::string& Sky, TXvfbServer& Server, bool Shm, double Seconds) {
  TChildProcess::TEnv Env;
  if (Shm)
    Env.emplace_back("SKY_NO_SHM", std::nullopt);
  else
    Env.emplace_back("SKY_NO_SHM", "1");
  TRealProgram P(Sky, Server.Display(), Env);
  if (!P.WaitWindow(10000)) {
    std::printf("  the program's window did not appear: %s\n", P.Process().Stderr().c_str());
    return {};
  }
  if (!P.Press()) {
    std::printf("  the press did not paint the sky (pixel %06X): %s\n", unsigned(P.PaintBoxPixel(300, 200)),
                P.Process().Stderr().c_str());
    return {};
  }
  TDrift D = SampleDrift(P.Pid(), Server, Seconds);
  P.SendDeleteWindow();
  // Gives the program time to leave before the next client is started on the same server.
  P.WaitExit(10000);
  return D;
}

void PrintDrift(const char* Who, const TDrift& D) {
  if (!D.Valid) {
    std::printf("    %-18s not measured\n", Who);
    return;
  }
  // Seconds per 1000 ticks times 1000 are microseconds per tick: 0.05 s per 1000 ticks is 50 us a
  // tick.
  std::printf("    %-18s %.0f ticks: client %.4f s per 1000 ticks (%.1f us a tick, %.2f switches a tick), X server %.4f s (%.1f us, %.2f switches)\n",
              Who, D.Ticks(), D.ClientS(), D.ClientS() * 1000.0, double(D.Client.Switches) / D.Ticks(), D.ServerS(),
              D.ServerS() * 1000.0, double(D.Server.Switches) / D.Ticks());
}

// Gathers one figure over the rounds, the CPU of a client or of the X server. The three lists grow
// together, so one index means the same round in each.
struct TRatios {
  std::vector<double> Floor, Program, Ratio;  // per round
  void Add(double F, double P) {
    // A floor of 0 allows no ratio, so the round is dropped from all three lists.
    if (F <= 0) return;
    Floor.push_back(F);
    Program.push_back(P);
    Ratio.push_back(P / F);
  }
};

void PrintRatio(const char* What, const TRatios& R, double Goal) {
  if (R.Ratio.empty()) return;
  // The median of the rounds' ratios, not the ratio of the medians. With floors 1, 2, 4 and
  // program figures 2, 2, 12 the ratios are 2, 1, 3 and the median is 2, while both medians are 2
  // and would give 1. Dividing within a round cancels a load that slows both.
  const double M = Median(R.Ratio);
  std::printf("  %-30s %5.3f x the floor (rounds %.2f .. %.2f)   goal <= %.1f x %s; median %.4f s per 1000 ticks, floor %.4f s\n",
              What, M, *std::min_element(R.Ratio.begin(), R.Ratio.end()), *std::max_element(R.Ratio.begin(), R.Ratio.end()),
              Goal, M <= Goal ? "met" : "MISSED", Median(R.Program), Median(R.Floor));
}

// Puts Name in the place of the program's file name: "build/bench_program" gives
// "build/bench_floor_client". A path without a slash gives Name alone.
std::string Beside(const std::string& Program, const char* Name) {
  return Program.substr(0, Program.rfind('/') + 1) + Name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH/TO/sky [--rounds=N] [--drift-seconds=S] [--idle-seconds=S] [--period-ticks=N] [--startup-runs=N] [--long-seconds=S] [--compare=PATH] [--cpu-only]\n", argv[0]);
    return 2;
  }
  const std::string Sky = argv[1];
  char Self[4096] = {};
  // The link names the running file even when argv[0] is a bare name found through PATH; argv[0]
  // serves if it cannot be read. The buffer is one byte longer than the read, as readlink adds no
  // terminator.
  const ssize_t SelfLength = readlink("/proc/self/exe", Self, sizeof Self - 1);
  const std::string Floor = Beside(SelfLength > 0 ? std::string(Self, std::size_t(SelfLength)) : argv[0], "bench_floor_client");
  TOptions O;
  for (int I = 2; I < argc; ++I) {
    const std::string A = argv[I];
    const std::size_t Eq = A.find('=');
    // "--rounds=3" splits into "--rounds" and "3". Without '=' Eq is npos, so Name takes the whole
    // argument and Value stays empty.
    const std::string Name = A.substr(0, Eq), Value = Eq == std::string::npos ? "" : A.substr(Eq + 1);
    if (Name == "--rounds") O.Rounds = std::atoi(Value.c_str());
    else if (Name == "--drift-seconds") O.DriftSeconds = std::atof(Value.c_str());
    else if (Name == "--idle-seconds") O.IdleSeconds = std::atof(Value.c_str());
    else if (Name == "--period-ticks") O.PeriodTicks = std::atoi(Value.c_str());
    else if (Name == "--startup-runs") O.StartupRuns = std::atoi(Value.c_str());
    else if (Name == "--long-seconds") O.LongSeconds = std::atof(Value.c_str());
    else if (Name == "--compare") O.Compare = Value;
    else if (Name == "--cpu-only") O.CpuOnly = true;
    else {
      std::fprintf(stderr, "unknown option %s\n", A.c_str());
      return 2;
    }
  }
  // Checked before the server starts, so a missing tool ends the run at once and not after minutes
  // of measuring. perf is not in the list because TPerfRun does without it.
  for (const char* Tool : {"Xvfb", "xdotool", "strace"})
    if (!ProgramInstalled(Tool)) {
      std::fprintf(stderr, "%s is not installed\n", Tool);
      return 1;
    }
  if (access(Floor.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "the floor client %s is not built\n", Floor.c_str());
    return 1;
  }

  std::printf("The program on a private Xvfb (1280x1024x24, no window manager); %ld cores, load average %s\n",
              sysconf(_SC_NPROCESSORS_ONLN), LoadAverage().c_str());
  // One server serves all measurements up to the end of main, so its CPU and its state are
  // comparable between the clients of a round.
  TXvfbServer Server;
  if (!Server.Start("1280x1024x24")) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }

  // A compared build starts in turn with the program, one run each.
  std::string Error;
  std::vector<TStartupRun> Runs;
  std::vector<double> ComparedMapped;
  // One run at a time, not all of one build first, so that a change in the machine's load falls on
  // both builds. With --cpu-only the loop does not run.
  for (int Run = 0; Run < (O.CpuOnly ? 0 : O.StartupRuns); ++Run) {
    for (const TStartupRun& R : MeasureStartup(Sky, Server.Display(), {}, 1, Error)) Runs.push_back(R);
    if (!O.Compare.empty())
      for (const TStartupRun& R : MeasureStartup(O.Compare, Server.Display(), {}, 1, Error))
        ComparedMapped.push_back(R.MappedMs);
  }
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
  else if (!O.CpuOnly)
    std::printf("\nstart-up not measured: %s\n", Error.c_str());
  if (!ComparedMapped.empty())
    std::printf("start-up of the compared build, in turn with the program's: median %.1f ms of %zu runs\n",
                Median(ComparedMapped), ComparedMapped.size());

  // Memory while starting, sampled from the fork on: start-up is where the
  // font configuration and the icon come and go.
  std::vector<double> StartPeaks;
  for (int Run = 0; Run < (O.CpuOnly ? 0 : 3); ++Run) {
    TRealProgram P(Sky, Server.Display());
    // Sampling comes before the wait for the window; the other way round the peak of the start
    // would have passed. A run counts only if its window did appear.
    const std::int64_t Kb = MaxSampledRssKb(P.Pid(), 0.5);
    if (Kb > 0 && P.WaitWindow(5000)) StartPeaks.push_back(double(Kb));
    P.SendDeleteWindow();
    P.WaitExit(5000);
  }
  if (!StartPeaks.empty())
    std::printf("largest RSS sampled in the first 0.5 s, %zu runs: median %.0f kB, max %.0f kB\n", StartPeaks.size(),
                Median(StartPeaks), *std::max_element(StartPeaks.begin(), StartPeaks.end()));

  // The floor and the program in turn, each alone on the server for the same time.
  std::printf("\nCPU while drifting, %d rounds of %.0f s each for the floor client, the program, and the program without MIT-SHM:\n",
              O.Rounds, O.DriftSeconds);
  // In pairs, client and X server, for the program with MIT-SHM, without it, and for the compared
  // build.
  TRatios Program, XServer, ProgramOff, XServerOff, Other, OtherServer;
  std::int64_t FloorRssKb = 0;
  for (int Round = 1; Round <= O.Rounds; ++Round) {
    std::printf("  round %d (load average %s)\n", Round, LoadAverage().c_str());
    std::fflush(stdout);
    const TDrift F = MeasureFloor(Floor, Server, O.DriftSeconds);
    PrintDrift("floor", F);
    const TDrift On = MeasureProgramDrift(Sky, Server, true, O.DriftSeconds);
    PrintDrift("program", On);
    const TDrift Off = MeasureProgramDrift(Sky, Server, false, O.DriftSeconds);
    PrintDrift("program, no MIT-SHM", Off);
    TDrift Compared;
    if (!O.Compare.empty()) {
      Compared = MeasureProgramDrift(O.Compare, Server, true, O.DriftSeconds);
      PrintDrift("compared build", Compared);
    }
    // Without the floor's figures nothing in this round can be divided, so its other results are
    // printed but not used.
    if (!F.Valid) continue;
    if (Compared.Valid) {
      Other.Add(F.ClientS(), Compared.ClientS());
      OtherServer.Add(F.ServerS(), Compared.ServerS());
    }
    // Keeps the value of the last round in which the floor was measured, for the memory line of
    // the summary.
    FloorRssKb = F.PeakRssKb;
    if (On.Valid) {
      Program.Add(F.ClientS(), On.ClientS());
      XServer.Add(F.ServerS(), On.ServerS());
    }
    if (Off.Valid) {
      ProgramOff.Add(F.ClientS(), Off.ClientS());
      XServerOff.Add(F.ServerS(), Off.ServerS());
    }
  }

  std::fflush(stdout);
  // With --cpu-only both stay as they are here, with Valid false, so the summary leaves out their
  // memory, idle and period lines.
  TModeFigures On, Off;
  if (!O.CpuOnly) {
    On = MeasureMode(Sky, Server, true, O);
    PrintMode("MIT-SHM on", On);
    std::fflush(stdout);
    // The long run is done with MIT-SHM on only, so the second mode gets a copy of the options
    // with it switched off.
    TOptions OffOptions = O;
    OffOptions.LongSeconds = 0;
    Off = MeasureMode(Sky, Server, false, OffOptions);
    PrintMode("MIT-SHM off (SKY_NO_SHM=1)", Off);
  }

  std::printf("\nSummary (CPU: median over the rounds of the program's figure over the floor's of the same round)\n");
  // PrintRatio prints nothing for an empty list, so the two lines of the compared build appear
  // only if --compare gave usable rounds.
  PrintRatio("program CPU per 1000 ticks", Program, GoalProgramRatio);
  PrintRatio("X server CPU per 1000 ticks", XServer, GoalServerRatio);
  PrintRatio("without MIT-SHM: program", ProgramOff, GoalProgramRatio);
  PrintRatio("without MIT-SHM: X server", XServerOff, GoalServerRatio);
  PrintRatio("compared build: program", Other, GoalProgramRatio);
  PrintRatio("compared build: X server", OtherServer, GoalServerRatio);
  if (On.Valid) {
    // VmHWM at the end, or the start-up samples where they saw more.
    const double StartMaxKb = StartPeaks.empty() ? 0 : *std::max_element(StartPeaks.begin(), StartPeaks.end());
    // The kernel's figures are in kB of 1024 bytes, so the goal of 6.0 MB is met up to 6144 kB.
    const double PeakMb = std::max(double(On.PeakRssKb), StartMaxKb) / 1024.0;
    std::printf("  peak RSS                       %5.2f MB                             goal <= %.1f MB %s; VmHWM %.2f MB, start-up samples up to %.2f MB; growth over the drift %+lld kB; the floor client's %.2f MB\n",
                PeakMb, GoalRssMb, PeakMb <= GoalRssMb ? "met" : "MISSED", double(On.PeakRssKb) / 1024.0,
                StartMaxKb / 1024.0, static_cast<long long>(On.RssEndKb - On.RssAfterPressKb),
                double(FloorRssKb) / 1024.0);
  }
  if (!Mapped.empty())
    std::printf("  start-up to the mapped window  %5.1f ms (median of %zu)               goal <= %.0f ms %s\n", StartupMs,
                Mapped.size(), GoalStartupMs, StartupMs <= GoalStartupMs ? "met" : "MISSED");
  if (On.Valid) {
    // False if --idle-seconds was 0, as the idle phase is then skipped.
    if (On.IdleMeasured)
      std::printf("  idle %.0f s before the press     CPU %.6f s, %lld context switches, %d poll returns   goal: none\n",
                  On.Idle.WallS, On.Idle.RunS, static_cast<long long>(On.Idle.Switches), On.IdlePollReturns);
    if (On.Period.Intervals > 0)
      std::printf("  tick period                    %8.4f ms    goal 30 +- 0.3 ms; 99th percentile deviation %.3f ms; lag at the end %+.3f ms\n",
                  On.Period.MeanMs, On.Period.P99DeviationMs, On.Period.EndLagMs);
  }
  // A missed goal does not change the exit code. Wrong arguments give 2; a missing tool, a floor
  // client that is not built or an Xvfb that does not start gives 1.
  return 0;
}
