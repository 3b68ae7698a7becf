/*
 * Times a program from launch to mapped window. One X connection watches the root window for the
 * whole series; each run launches the program, waits for a MapNotify whose window carries the
 * child's pid, then asks the window to close. A run without that event is dropped, so the result
 * can be shorter than the number asked for.
 */
#include "StartupTime.h"

#include <X11/Xlib.h>
#include <poll.h>

#include "ProcessStats.h"
#include "harness/ProcessWindow.h"
#include "harness/RealProgram.h"

namespace {

// The next event, or false when none comes before Deadline (monotonic seconds).
bool NextEvent(Display* D, XEvent& E, double Deadline) {
  while (XPending(D) == 0) {
    const double Left = Deadline - MonotonicSeconds();
    if (Left <= 0) return false;
    pollfd P{ConnectionNumber(D), POLLIN, 0};
    // Adding 1 rounds the wait up: with 0.4 ms left the cast gives 0, and poll would return at
    // once and spin. Its result is not needed, since the loop asks XPending again.
    poll(&P, 1, int(Left * 1000) + 1);
  }
  XNextEvent(D, &E);
  return true;
}

}  // namespace

std::vector<TStartupRun> MeasureStartup(const std::string& Program, const std::string& Display,
                                        const std::vector<std::pair<std::string, std::string>>& Env,
                                        int Runs, std::string& Error) {
  std::vector<TStartupRun> Out;
  ::Display* D = XOpenDisplay(Display.c_str());
  if (!D) {
    Error = "cannot open display " + Display;
    return Out;
  }
  // Selected and synced before the first launch, so that no child can map its window unreported.
  XSelectInput(D, DefaultRootWindow(D), SubstructureNotifyMask);
  XSync(D, False);
  TChildProcess::TEnv ChildEnv;
  for (const auto& [Name, Value] : Env) ChildEnv.emplace_back(Name, Value);
  for (int Run = 0; Run < Runs; ++Run) {
    while (XPending(D) > 0) {  // what earlier runs left
      XEvent Old;
      XNextEvent(D, &Old);
    }
    const double Start = MonotonicSeconds();
    TRealProgram P(Program, Display, ChildEnv);
    TStartupRun R;
    XEvent E;
    bool Mapped = false;
    while (!Mapped && NextEvent(D, E, Start + 10)) {
      if (E.type != MapNotify || WindowPid(D, E.xmap.window) != long(P.Pid())) continue;
      R.MappedMs = (MonotonicSeconds() - Start) * 1000.0;
      Mapped = true;
    }
    if (!Mapped || !P.WaitWindow(5000)) {
      Error = "the program's window was not mapped: " + P.Process().Stderr();
      continue;
    }
    P.SendDeleteWindow();
    // A program still running after 5 s keeps ExitStatus -1, but its map time counts.
    if (P.WaitExit(5000)) R.ExitStatus = P.ExitStatus();
    Out.push_back(R);
  }
  XCloseDisplay(D);
  return Out;
}
