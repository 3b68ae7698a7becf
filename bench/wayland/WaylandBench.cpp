// Measures the real program on a private headless sway beside the floor: a
// bare wl_shm client that does the least any program could for the animation
// (WaylandFloorClient.cpp). The two run in turn on the same compositor for the
// same time, several rounds; CPU per 1000 ticks of each and of the compositor
// comes from /proc/PID/schedstat, and the program's figures are given as
// ratios to the floor's of the same round, with their medians. Also: the
// program's peak RSS (VmHWM, and the most VmRSS read while it drifts) and its
// start-up, from the fork to the compositor's report of its window mapped
// (the first configured, committed frame).
//   bench_wayland PATH/TO/sky PATH/TO/bench_wayland_floor_client [--rounds=5]
//                 [--drift-seconds=10] [--startup-runs=20]
// Prints figures and ratios; asserts nothing.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ProcessStats.h"
#include "harness/ChildProcess.h"
#include "harness/SwayCompositor.h"
#include "harness/WaitUntil.h"

namespace {

constexpr double TickS = 0.030;
constexpr double GoalProgramRatio = 1.2, GoalCompositorRatio = 1.0, GoalRssMb = 6.0, GoalStartupMs = 20.0;

void Sleep(double Seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(Seconds)); }

double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
}

// CPU milliseconds per 1000 ticks of the client and of the compositor over Seconds.
struct TShare {
  bool Valid = false;
  double ClientMs = 0, CompositorMs = 0;
  std::int64_t PeakRssKb = 0;
};

TShare Measure(pid_t Client, pid_t Compositor, double Seconds) {
  TShare S;
  const TProcessSample A = SampleProcess(Client), CA = SampleProcess(Compositor);
  const std::int64_t Sampled = MaxSampledRssKb(Client, Seconds);
  const TProcessSample B = SampleProcess(Client), CB = SampleProcess(Compositor);
  if (!A.Valid || !B.Valid || !CA.Valid || !CB.Valid) return S;
  const double Ticks = (B.Seconds - A.Seconds) / TickS;
  S.ClientMs = double(B.RunNs - A.RunNs) / 1e6 / Ticks * 1000;
  S.CompositorMs = double(CB.RunNs - CA.RunNs) / 1e6 / Ticks * 1000;
  S.PeakRssKb = std::max(B.PeakRssKb, Sampled);
  S.Valid = true;
  return S;
}

double OptionValue(int Argc, char** Argv, const char* Name, double Default) {
  const std::size_t N = std::strlen(Name);
  for (int I = 3; I < Argc; ++I)
    if (std::strncmp(Argv[I], Name, N) == 0 && Argv[I][N] == '=') return std::atof(Argv[I] + N + 1);
  return Default;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc < 3) {
    std::fprintf(stderr, "usage: bench_wayland PATH/TO/sky PATH/TO/bench_wayland_floor_client [--rounds=N] "
                         "[--drift-seconds=S] [--startup-runs=N]\n");
    return 2;
  }
  const std::string Sky = Argv[1], Floor = Argv[2];
  const int Rounds = int(OptionValue(Argc, Argv, "--rounds", 5));
  const double Drift = OptionValue(Argc, Argv, "--drift-seconds", 10);
  const int StartupRuns = int(OptionValue(Argc, Argv, "--startup-runs", 20));
  if (!TSwayCompositor::Installed()) {
    std::printf("sway, wayvnc, grim or wtype is not installed: no Wayland figures\n");
    return 0;
  }
  TSwayCompositor Sway;
  std::string Why;
  if (!Sway.Start(Why)) {
    std::printf("sway did not start: %s\n", Why.c_str());
    return 1;
  }
  const TChildProcess::TEnv Env = Sway.ClientEnv();
  std::vector<double> ProgramRatios, CompositorRatios, ProgramMs, FloorMs;
  std::int64_t PeakRssKb = 0;
  std::printf("== the real program on headless sway (pixman), %d rounds of %.0f s each, in turn with the floor\n",
              Rounds, Drift);
  for (int Round = 0; Round < Rounds; ++Round) {
    TShare F, P;
    {
      TChildProcess Client({Floor}, Env);
      if (!Client.WaitForOutput("ready", 10000)) {
        std::printf("  the floor client did not start: %s\n", Client.Stderr().c_str());
        return 1;
      }
      Sleep(1.0);
      F = Measure(Client.Id(), Sway.Id(), Drift);
    }
    {
      TChildProcess Program({Sky}, Env);
      TSwayWindow W;
      if (!WaitUntil([&] { return FindSwayWindow(Sway.Tree(), "sky", W); }, 10000)) {
        std::printf("  the program's window did not appear: %s\n", Program.Stderr().c_str());
        return 1;
      }
      Sway.Click(W.X + 52, W.Y + 436);
      Sleep(1.0);
      P = Measure(Program.Id(), Sway.Id(), Drift);
      Program.Signal(SIGTERM);
    }
    if (!F.Valid || !P.Valid) continue;
    ProgramMs.push_back(P.ClientMs);
    FloorMs.push_back(F.ClientMs);
    ProgramRatios.push_back(P.ClientMs / F.ClientMs);
    CompositorRatios.push_back(P.CompositorMs / F.CompositorMs);
    PeakRssKb = std::max(PeakRssKb, P.PeakRssKb);
    std::printf("  round %d: program %.1f ms / 1000 ticks, floor %.1f (%.3f x); sway %.1f beside it, %.1f beside "
                "the floor (%.3f x); peak RSS %.2f MB\n",
                Round + 1, P.ClientMs, F.ClientMs, ProgramRatios.back(), P.CompositorMs, F.CompositorMs,
                CompositorRatios.back(), double(P.PeakRssKb) / 1024);
  }

  std::vector<double> Startup;
  {
    TChildProcess Events({"swaymsg", "-s", Sway.IpcPath(), "-m", "-t", "subscribe", "[\"window\"]"}, Env);
    Sleep(0.5);
    auto NewWindows = [&] {
      const std::string Out = Events.Stdout();
      int N = 0;
      for (std::size_t At = 0; (At = Out.find("\"change\": \"new\"", At)) != std::string::npos; ++At) ++N;
      return N;
    };
    for (int Run = 0; Run < StartupRuns; ++Run) {
      const int Before = NewWindows();
      const double Start = MonotonicSeconds();
      TChildProcess Program({Sky}, Env);
      // Looked for every 0.2 ms: WaitUntil's 10 ms steps would be most of the figure.
      bool Mapped = false;
      while (!(Mapped = NewWindows() > Before) && MonotonicSeconds() - Start < 10)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (!Mapped) continue;
      Startup.push_back((MonotonicSeconds() - Start) * 1000);
      Sway.Command("[app_id=\"sky\"] kill");
      Program.WaitExit(5000);
    }
  }

  const double ProgramRatio = Median(ProgramRatios), CompositorRatio = Median(CompositorRatios);
  const double RssMb = double(PeakRssKb) / 1024, StartupMs = Median(Startup);
  std::printf("\n  %-44s %10s %10s %6s\n", "Wayland (headless sway, pixman)", "median", "goal", "");
  std::printf("  %-44s %9.3fx %9.1fx %6s\n", "program CPU / floor's", ProgramRatio, GoalProgramRatio,
              ProgramRatio <= GoalProgramRatio ? "ok" : "OVER");
  std::printf("  %-44s %9.3fx %9.1fx %6s\n", "compositor CPU beside it / beside the floor", CompositorRatio,
              GoalCompositorRatio, CompositorRatio <= GoalCompositorRatio ? "ok" : "OVER");
  std::printf("  %-44s %8.1f ms %7.1f ms\n", "program CPU per 1000 ticks", Median(ProgramMs), 0.0);
  std::printf("  %-44s %8.1f ms\n", "floor CPU per 1000 ticks", Median(FloorMs));
  std::printf("  %-44s %8.2f MB %7.1f MB %6s\n", "peak RSS", RssMb, GoalRssMb, RssMb <= GoalRssMb ? "ok" : "OVER");
  std::printf("  %-44s %8.1f ms %7.1f ms %6s  (%zu runs)\n", "start-up to the first configured frame", StartupMs,
              GoalStartupMs, StartupMs <= GoalStartupMs ? "ok" : "OVER", Startup.size());
  return 0;
}
