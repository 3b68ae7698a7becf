#pragma once
// Bounds the program's start-up on a server that stops answering. Each stretch
// of the start-up that waits on the X server (connecting and the queries after
// it, making the first window, mapping it until the server has taken the
// request) must end within StartupBoundSeconds; otherwise the process ends
// with one line on stderr and exit code 1 instead of hanging silently. The
// program's own work between the stretches (reading its layout, loading fonts)
// is not timed. The time is kept by the process's real-time interval timer,
// whose signal ends the process while its thread is blocked on the server; no
// thread of its own, so the start-up costs no stack and no allocation arena.

#include <string>

inline constexpr int StartupBoundSeconds = 10;

class TX11StartupWatch {
 public:
  // DisplayName (printable) is the one the message names. One watch at a time.
  explicit TX11StartupWatch(const std::string& DisplayName);
  ~TX11StartupWatch();
  TX11StartupWatch(const TX11StartupWatch&) = delete;
  TX11StartupWatch& operator=(const TX11StartupWatch&) = delete;

  // A stretch that waits on the server: timed from construction to End or
  // destruction. A null watch (the start-up is over) times nothing.
  class TStretch {
   public:
    explicit TStretch(TX11StartupWatch* Watch);
    ~TStretch() { End(); }
    TStretch(const TStretch&) = delete;
    TStretch& operator=(const TStretch&) = delete;
    void End();

   private:
    TX11StartupWatch* Watch;
  };
};
