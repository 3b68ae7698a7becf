/*
 * Turns traced calls into the start times of bursts, and those times into statistics of their
 * spacing. Both steps compare neighbours, so calls and times must be in ascending order. Lag is
 * measured against a schedule counted from the first time.
 */
#include "TickPeriod.h"

#include <algorithm>
#include <cmath>

std::vector<double> PresentTimes(const std::vector<TSyscall>& Calls, double GapMs) {
  std::vector<double> Starts;
  double Last = -1e30;
  for (const TSyscall& C : Calls) {
    if (!C.Returned() || C.Value() <= 0) continue;
    if ((C.Time - Last) * 1000.0 > GapMs) Starts.push_back(C.Time);
    // Moves on with every counted write, so the gap is the pause since the last one: with GapMs
    // 10, writes at 0, 7, 14 and 40 ms give the starts 0 and 40.
    Last = C.Time;
  }
  return Starts;
}

TPeriodStats PeriodStats(const std::vector<double>& Times, double NominalMs, int Intervals) {
  TPeriodStats S;
  const int N = std::min<int>(Intervals, int(Times.size()) - 1);
  if (N < 2) return S;
  S.Intervals = N;
  std::vector<double> Ms, Deviation;
  for (int I = 1; I <= N; ++I) Ms.push_back((Times[I] - Times[I - 1]) * 1000.0);
  double Sum = 0, Squares = 0;
  for (double V : Ms) Sum += V;
  S.MeanMs = Sum / N;
  for (double V : Ms) {
    Squares += (V - S.MeanMs) * (V - S.MeanMs);
    Deviation.push_back(std::fabs(V - NominalMs));
  }
  S.StdevMs = std::sqrt(Squares / (N - 1));
  S.MinMs = *std::min_element(Ms.begin(), Ms.end());
  S.MaxMs = *std::max_element(Ms.begin(), Ms.end());
  std::sort(Deviation.begin(), Deviation.end());
  // Nearest rank: for N = 250, 247.5 is rounded up to rank 248, which is index 247.
  S.P99DeviationMs = Deviation[std::min<std::size_t>(Deviation.size() - 1, std::size_t(std::ceil(0.99 * N)) - 1)];

  // Least-squares slope of the lag over the tick number.
  double SumI = 0, SumL = 0, SumII = 0, SumIL = 0;
  for (int I = 0; I <= N; ++I) {
    const double Lag = (Times[I] - Times[0]) * 1000.0 - I * NominalMs;
    S.MaxLagMs = std::max(S.MaxLagMs, std::fabs(Lag));
    SumI += I;
    SumL += Lag;
    SumII += double(I) * I;
    SumIL += I * Lag;
    if (I == N) S.EndLagMs = Lag;
  }
  const double Count = N + 1;
  // Intervals of 30.01 ms against a nominal 30 give lags of 0, 0.01 and 0.02: a slope of 0.01, or
  // 10 ms per 1000 ticks.
  S.LagTrendMsPer1000 = (Count * SumIL - SumI * SumL) / (Count * SumII - SumI * SumI) * 1000.0;
  return S;
}
