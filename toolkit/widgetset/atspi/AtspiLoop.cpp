/*
 * Holds shown windows back until the bridge has started, forwards to it from then on, and merges
 * the caller's deadline and the bridge's into one sleep. SleepFor notes in Cut whose deadline ends
 * the sleep and the following Woke reads it, so the two belong together in each turn.
 */
#include "AtspiLoop.h"

#include <algorithm>
#include <utility>

#include "toolkit/widgetset/MonotonicClock.h"

void TAtspiLoop::Shown(TAtspiWindow& Window) {
  Wanted = true;
  if (Bridge)
    Bridge->AddWindow(Window);
  else if (!Started && std::find(ShownEarly.begin(), ShownEarly.end(), &Window) == ShownEarly.end())
    ShownEarly.push_back(&Window);
}

void TAtspiLoop::Gone(TAtspiWindow& Window) {
  if (Bridge) Bridge->RemoveWindow(Window);
  std::erase(ShownEarly, &Window);
}

void TAtspiLoop::Changed(TAtspiWindow& Window, TAccessible& Object, TAccessibleChange Change) {
  if (Bridge) Bridge->Changed(Window, Object, Change);
}

bool TAtspiLoop::DeliverRequests() { return Bridge && Bridge->DeliverRequests(); }

void TAtspiLoop::Begin(std::unique_ptr<TAtspiBridge> Begun) {
  Started = true;
  Bridge = std::move(Begun);
  if (Bridge)
    for (TAtspiWindow* W : ShownEarly) Bridge->AddWindow(*W);
  ShownEarly = {};
}

TAtspiLoop::TSleep TAtspiLoop::SleepFor(std::optional<TMonoTime> Timeout) {
  Cut = false;
  std::optional<TMonoTime> Length = Timeout;
  if (Bridge)
    if (const std::optional<std::int64_t> At = Bridge->Prepare()) {
      // With 50 ms from the caller and the bridge due in 20, Length becomes 20 and Cut is set;
      // Woke then runs Process and returns false, so the caller's wait goes on.
      const TMonoTime Left = TMonoTime(*At) - MonotonicNow();  // the bridge's clock
      if (!Timeout || Left < *Timeout) {
        Length = Left;
        Cut = true;
      }
    }
  if (Length && Length->count() <= 0) {
    if (!Cut) return {true, std::nullopt};
    Length = TMonoTime::zero();
  }
  return {false, Length};
}

bool TAtspiLoop::Woke(bool Ready, bool TimedOut) {
  if (Bridge && (Ready || (TimedOut && Cut))) Bridge->Process();
  return TimedOut && !Cut;
}
