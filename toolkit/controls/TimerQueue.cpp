// Drift-free timer deadlines, one tick per due timer per turn of the loop.
#include "TimerQueue.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

// Start + Count * Interval, saturating at the clock's maximum.
static TMonoTime Deadline(TMonoTime Start, std::uint64_t Count, TMonoTime Interval) {
  constexpr std::uint64_t Max = std::uint64_t(std::numeric_limits<TMonoTime::rep>::max());
  const std::uint64_t Step = std::uint64_t(Interval.count());
  const std::uint64_t Base = std::uint64_t(std::max<TMonoTime::rep>(Start.count(), 0));
  if (Count != 0 && Step > (Max - Base) / Count) return TMonoTime::max();
  return TMonoTime(TMonoTime::rep(Base + Count * Step));
}

void TTimerQueue::Arm(TTimer& Timer, TMonoTime Now, TMonoTime Interval) {
  if (Interval <= TMonoTime::zero()) throw std::invalid_argument("TTimerQueue::Arm: interval must be positive");
  Disarm(Timer);
  Entries.push_back({&Timer, Now, Interval, Deadline(Now, 1, Interval), 0});
}

void TTimerQueue::Disarm(const TTimer& Timer) {
  std::erase_if(Entries, [&](const TEntry& E) { return E.Timer == &Timer; });
}

std::optional<TMonoTime> TTimerQueue::NextDeadline() const {
  if (Entries.empty()) return std::nullopt;
  return std::min_element(Entries.begin(), Entries.end(),
                          [](const TEntry& A, const TEntry& B) { return A.Next < B.Next; })
      ->Next;
}

// Picks the earliest due timer afresh each time, since a tick may arm, disarm
// or destroy timers.
TTimer* TTimerQueue::TakeDue(TMonoTime Now) {
  TEntry* Earliest = nullptr;
  for (TEntry& E : Entries)
    if (E.Next <= Now && E.Turn != Turns && (!Earliest || E.Next < Earliest->Next)) Earliest = &E;
  if (!Earliest) return nullptr;
  const std::uint64_t Elapsed = std::uint64_t((Now - Earliest->Start).count());
  Earliest->Next = Deadline(Earliest->Start, Elapsed / std::uint64_t(Earliest->Interval.count()) + 1,
                            Earliest->Interval);
  Earliest->Turn = Turns;
  return Earliest->Timer;
}
