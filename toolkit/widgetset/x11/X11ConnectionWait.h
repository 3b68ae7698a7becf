#pragma once
// Sleeps until the connection to the X server has something to read or a
// deadline passes. The connection is registered once with an epoll set, so a
// wait costs the kernel little more than a timed sleep; a poll of the
// descriptor sets up and tears down its wait each time (some 10 us more a
// wake-up here, measured on their own). Where the kernel refuses the timed
// epoll wait (older than Linux 5.11, or filtered), each wait polls instead.

#include <time.h>

class TX11ConnectionWait {
 public:
  explicit TX11ConnectionWait(int Connection);
  ~TX11ConnectionWait();
  TX11ConnectionWait(const TX11ConnectionWait&) = delete;
  TX11ConnectionWait& operator=(const TX11ConnectionWait&) = delete;

  // Also wakes when Descriptor can be read (once; -1: no longer).
  void Watch(int Descriptor);

  // ConnectionReady and/or OtherReady when the connection (or the watched
  // descriptor) can be read or has closed, 0 once Timeout has passed (never
  // without one), -1 with errno set when a signal or a failure ended the wait.
  static constexpr int ConnectionReady = 1, OtherReady = 2;
  int Wait(const timespec* Timeout);

 private:
  int Connection;
  int Other = -1;
  int Set = -1;  // the epoll set; -1 where polling serves
};
