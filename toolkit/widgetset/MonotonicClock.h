#pragma once
// The Linux widget sets' Now(): CLOCK_MONOTONIC, which no clock change moves.

#include <time.h>

#include "WidgetSet.h"

inline TMonoTime MonotonicNow() {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  return std::chrono::seconds(T.tv_sec) + std::chrono::nanoseconds(T.tv_nsec);
}
