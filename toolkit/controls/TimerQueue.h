#pragma once
// The schedule of the armed timers on the widget set's monotonic clock.
//
// A timer armed at time A with interval I is due at A + k * I (k = 1, 2, ...):
// late ticks do not shift later ones. A loop that falls behind gets one tick and
// the timer skips to its next future deadline, never a burst of catch-up ticks.

#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/widgetset/WidgetSet.h"

class TTimer;

class TTimerQueue {
 public:
  // Replaces any earlier schedule of Timer; Interval must be positive.
  void Arm(TTimer& Timer, TMonoTime Now, TMonoTime Interval);
  void Disarm(const TTimer& Timer);
  // The earliest deadline of any armed timer; none when no timer is armed.
  std::optional<TMonoTime> NextDeadline() const;
  // One turn of ticks: after BeginTurn, TakeDue hands out every timer due at
  // Now once, earliest deadline first (ties in arming order), moving it to its
  // first deadline after Now; none when no more are due. A timer disarmed by
  // an earlier tick of the turn is not handed out, one re-armed waits for its
  // new deadline. Allocates nothing.
  void BeginTurn() { ++Turns; }
  TTimer* TakeDue(TMonoTime Now);

 private:
  struct TEntry {
    TTimer* Timer;
    TMonoTime Start, Interval, Next;
    std::uint64_t Turn;  // the turn that last handed it out
  };
  std::vector<TEntry> Entries;  // in arming order, which breaks ties
  std::uint64_t Turns = 0;
};
