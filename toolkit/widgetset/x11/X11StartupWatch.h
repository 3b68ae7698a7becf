#pragma once
// Bounds the program's start-up on a server that stops answering. Each stretch
// of the start-up that waits on the X server (connecting and the queries after
// it, making the first window, mapping it until the server has taken the
// request) must end within StartupBoundSeconds; otherwise the process ends
// with one line on stderr and exit code 1 instead of hanging silently. The
// program's own work between the stretches (reading its layout, loading fonts)
// is not timed. A thread of its own keeps the time while the program's thread
// is blocked; it ends with the watch, once the start-up is over.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

inline constexpr int StartupBoundSeconds = 10;

class TX11StartupWatch {
 public:
  // DisplayName (printable) is the one the message names.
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

 private:
  using TClock = std::chrono::steady_clock;
  void SetDeadline(std::optional<TClock::time_point> When);
  void Keep();
  [[noreturn]] void Expire() const;

  // stderr as the watch found it: the connection is opened with stderr
  // redirected to catch a refusal, and the message must reach the real one.
  int ErrFd = -1;
  std::string Message;
  std::mutex Lock;
  std::condition_variable Changed;
  std::optional<TClock::time_point> Deadline;
  bool Stopping = false;
  std::thread Keeper;  // last: starts once the rest is made
};
