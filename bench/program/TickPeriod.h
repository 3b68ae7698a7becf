#pragma once
// The timing of the presents a drifting cloud sends: one burst of writes to
// the X server per tick.

#include <vector>

#include "SyscallTrace.h"

// The time of the first write of each burst; a burst ends where the writes
// pause for more than GapMs.
std::vector<double> PresentTimes(const std::vector<TSyscall>& Calls, double GapMs);

struct TPeriodStats {
  int Intervals = 0;
  double MeanMs = 0, StdevMs = 0, MinMs = 0, MaxMs = 0;
  double P99DeviationMs = 0;  // 99th percentile of |interval - nominal|
  // Lag of present i behind the nominal schedule t0 + i * nominal: at the end,
  // the largest, and its trend (least squares) per 1000 ticks.
  double EndLagMs = 0, MaxLagMs = 0, LagTrendMsPer1000 = 0;
};

// Statistics of the first Intervals intervals of Times (fewer if there are not so many).
TPeriodStats PeriodStats(const std::vector<double>& Times, double NominalMs, int Intervals);
