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
  Entries.push_back({&Timer, Now, Interval, Deadline(Now, 1, Interval), NextSerial++});
}

void TTimerQueue::Disarm(const TTimer& Timer) {
  std::erase_if(Entries, [&](const TEntry& E) { return E.Timer == &Timer; });
}

bool TTimerQueue::Armed(const TTimer& Timer) const {
  return std::any_of(Entries.begin(), Entries.end(), [&](const TEntry& E) { return E.Timer == &Timer; });
}

std::optional<TMonoTime> TTimerQueue::NextDeadline() const {
  if (Entries.empty()) return std::nullopt;
  return std::min_element(Entries.begin(), Entries.end(),
                          [](const TEntry& A, const TEntry& B) { return A.Next < B.Next; })
      ->Next;
}

void TTimerQueue::RunDue(TMonoTime Now, const std::function<void(TTimer&)>& Tick,
                         const std::function<bool()>& KeepGoing) {
  std::vector<std::pair<TMonoTime, std::uint64_t>> Due;
  for (const TEntry& E : Entries)
    if (E.Next <= Now) Due.emplace_back(E.Next, E.Serial);
  std::sort(Due.begin(), Due.end());
  for (const auto& [When, Serial] : Due) {
    if (!KeepGoing()) return;
    auto It = std::find_if(Entries.begin(), Entries.end(), [&](const TEntry& E) { return E.Serial == Serial; });
    if (It == Entries.end()) continue;
    const std::uint64_t Elapsed = std::uint64_t((Now - It->Start).count());
    It->Next = Deadline(It->Start, Elapsed / std::uint64_t(It->Interval.count()) + 1, It->Interval);
    Tick(*It->Timer);  // may change Entries
  }
}
