#pragma once
// Bounds a step of the start-up that runs in a library which could run on for
// good (fontconfig, failed an allocation, has been seen to loop): past
// StepBoundSeconds the process writes "<program>: <What> did not end within 10
// seconds" as one line on the stderr it had when the bound began, and ends with
// exit code 1. A timer of its own (CLOCK_MONOTONIC, SIGVTALRM), so it sits
// beside the X11 start-up watch; one bound at a time. Does nothing on Windows.

inline constexpr int StepBoundSeconds = 10;

class TStepBound {
 public:
  // What (at most 200 bytes are kept) names the step in the line.
  explicit TStepBound(const char* What);
  ~TStepBound();
  TStepBound(const TStepBound&) = delete;
  TStepBound& operator=(const TStepBound&) = delete;
};
