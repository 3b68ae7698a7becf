// The toolkit's 30 ms timer on the Win32 widget set, its ticks timed on the
// widget set's clock: a test of the loop's timing (correctness, not speed) and
// the source of the benchmark's tick-period figures.
//   tick-program SECONDS [move]
// runs the timer for SECONDS (1 to 3600) and prints one line
//   ticks N deadlines D mean MS p99 MS max MS in-move M
// (the mean period, the 99th percentile and the largest deviation of a period
// from 30 ms, the ticks run inside the platform's move loop). With "move" the
// window enters that loop (WM_SYSCOMMAND SC_MOVE) at the first tick and stays
// in it until the end. Exits 1, naming the fault, when a tick came before its
// deadline, two ticks came for one deadline (a burst), fewer than half the
// deadlines got a tick, or, with "move", no tick ran inside the move loop.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/controls/Application.h"
#include "toolkit/controls/Form.h"
#include "toolkit/controls/Timer.h"
#include "toolkit/widgetset/win32/Win32WidgetSet.h"

class TTickForm : public TForm {
 public:
  using TForm::TForm;

  TTimer* Timer1 = nullptr;
  void Timer1Timer(TObject*);

 protected:
  void Publish(TPublisher& P) override {
    P.Field("Timer1", Timer1);
    P.Method("Timer1Timer", &TTickForm::Timer1Timer);
  }
};

template <>
const TLayoutResource* BuiltInLayout<TTickForm>();

namespace {

TTickForm* TickForm = nullptr;

// What the run saw; it outlives the form, which the loop destroys at its end.
struct TRun {
  TMonoTime Span{}, EnabledFrom{}, EnabledBy{};
  bool Move = false;
  std::vector<TMonoTime> Ticks;
  int InMove = 0;
} Run;
constexpr TMonoTime Interval = std::chrono::milliseconds(30);

bool InMoveLoop() {
  GUITHREADINFO Info{};
  Info.cbSize = sizeof Info;
  return GetGUIThreadInfo(GetCurrentThreadId(), &Info) && (Info.flags & GUI_INMOVESIZE);
}

HWND TickWindow() { return FindWindowW(nullptr, L"Tick Test"); }

}  // namespace

void TTickForm::Timer1Timer(TObject*) {
  const TMonoTime Now = Application->WidgetSet().Now();
  Run.Ticks.push_back(Now);
  const bool Moving = InMoveLoop();
  Run.InMove += Moving;
  if (Now - Run.EnabledFrom >= Run.Span) {
    Timer1->SetEnabled(false);
    if (Moving) PostMessageW(TickWindow(), WM_KEYDOWN, VK_ESCAPE, 0);  // ends the move loop
    Application->Terminate();
  } else if (Run.Move && Run.Ticks.size() == 1) {
    PostMessageW(TickWindow(), WM_SYSCOMMAND, SC_MOVE, 0);
  }
}

int main(int argc, char** argv) {
  const int Seconds = argc > 1 ? std::atoi(argv[1]) : 0;
  if (Seconds < 1 || Seconds > 3600) {
    std::fprintf(stderr, "usage: tick-program SECONDS [move]   (SECONDS from 1 to 3600)\n");
    return 2;
  }
  try {
    Application->Initialize(CreateWin32WidgetSet("Sky"));
    Application->CreateForm(TickForm);
    Run.Span = std::chrono::seconds(Seconds);
    Run.Move = argc > 2 && std::strcmp(argv[2], "move") == 0;
    Application->ShowMainForm();
    // The timer's schedule starts between these two readings of the clock.
    Run.EnabledFrom = Application->WidgetSet().Now();
    TickForm->Timer1->SetEnabled(true);
    Run.EnabledBy = Application->WidgetSet().Now();
    Application->Run();
  } catch (const Exception& E) {
    std::fprintf(stderr, "tick-program: %s\n", E.Message().c_str());
    return 1;
  }
  const TRun& F = Run;
  const std::vector<TMonoTime>& T = F.Ticks;
  int Status = 0;
  // A tick's deadline is the schedule's start plus a whole number of intervals,
  // the start between EnabledFrom and EnabledBy: tick I (from 1) comes after
  // its I-th deadline at the earliest, and two ticks whose times leave room for
  // no deadline between them answered one deadline twice.
  for (std::size_t I = 0; I < T.size(); ++I) {
    if (T[I] - F.EnabledFrom < Interval * std::int64_t(I + 1)) {
      std::printf("FAIL: tick %zu came %.3f ms after the start, before its deadline\n", I + 1,
                  double((T[I] - F.EnabledFrom).count()) / 1e6);
      Status = 1;
    }
    if (I > 0 && (T[I] - F.EnabledFrom) / Interval <= (T[I - 1] - F.EnabledBy) / Interval) {
      std::printf("FAIL: ticks %zu and %zu came %.3f ms apart, for one deadline\n", I, I + 1,
                  double((T[I] - T[I - 1]).count()) / 1e6);
      Status = 1;
    }
  }
  const std::int64_t Deadlines = T.empty() ? 0 : (T.back() - F.EnabledFrom) / Interval;
  if (std::int64_t(T.size()) * 2 < Deadlines || T.size() < 2) {
    std::printf("FAIL: %zu ticks for %lld deadlines\n", T.size(), static_cast<long long>(Deadlines));
    Status = 1;
  }
  if (F.Move && F.InMove == 0) {
    std::printf("FAIL: no tick ran inside the platform's move loop\n");
    Status = 1;
  }
  std::vector<double> Deviations;
  for (std::size_t I = 1; I < T.size(); ++I)
    Deviations.push_back(std::fabs(double((T[I] - T[I - 1] - Interval).count()) / 1e6));
  std::sort(Deviations.begin(), Deviations.end());
  const double Mean = T.size() > 1 ? double((T.back() - T.front()).count()) / 1e6 / double(T.size() - 1) : 0;
  const double P99 = Deviations.empty() ? 0 : Deviations[std::min(Deviations.size() - 1, Deviations.size() * 99 / 100)];
  std::printf("ticks %zu deadlines %lld mean %.4f p99 %.3f max %.3f in-move %d\n", T.size(),
              static_cast<long long>(Deadlines), Mean, P99, Deviations.empty() ? 0 : Deviations.back(), F.InMove);
  return Status;
}
