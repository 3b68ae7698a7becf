#pragma once
// What a Linux widget set's loop does for the accessibility bridge, the same
// on every one: the bridge starts once, after the first window is shown (so
// that start-up never waits for the buses), and takes the windows shown until
// then; each turn delivers the requests waiting, sleeps no longer than the
// bridge's own deadline (which wakes the loop but ends the caller's wait only
// at the caller's deadline), and lets the bridge answer after waking. Without
// a bridge (no session bus, NO_AT_BRIDGE=1, a bus gone) the loop runs as if
// there were none.
//
// A turn of the loop:
//   if (Atspi.DeliverRequests()) ...return, as for delivered input...
//   const TAtspiLoop::TSleep S = Atspi.Sleep(Timeout, Start);
//   if (S.Over) ...return...
//   ...sleep for S.Length (none: until woken), the descriptor watched...
//   if (Atspi.Woke(DescriptorReady, TimedOut)) ...return...

#include <memory>
#include <optional>
#include <vector>

#include "AtspiBridge.h"

class TAtspiLoop {
 public:
  // Window is shown (it joins the bridge now, or when the bridge starts), is
  // about to go, or Object in its tree changed as Change says.
  void Shown(TAtspiWindow& Window);
  void Gone(TAtspiWindow& Window);
  void Changed(TAtspiWindow& Window, TAccessible& Object, TAccessibleChange Change);

  // Hands the waiting requests to their windows; true when it delivered one.
  bool DeliverRequests();
  bool RequestsWaiting() const { return Bridge && Bridge->RequestsWaiting(); }

  struct TSleep {
    bool Over = false;                // the caller's deadline has come: no sleep
    std::optional<TMonoTime> Length;  // else how long to sleep; none: until woken
  };
  // Before the loop sleeps for Timeout (the caller's, from now; negative: its
  // deadline has passed; none: until woken): starts the bridge with Start
  // once a window has been shown, sends what it has to send, and cuts the
  // sleep to its deadline. Start() calls TAtspiBridge::Start and watches the
  // new bridge's descriptor with the platform's connection.
  template <class TStart>
  TSleep Sleep(std::optional<TMonoTime> Timeout, TStart&& Start) {
    if (Wanted && !Started) Begin(Start());
    return SleepFor(Timeout);
  }
  // After the sleep: Ready when the bridge's descriptor woke it, TimedOut
  // when it lasted its Length. Lets the bridge answer; true when the sleep
  // reached the caller's deadline.
  bool Woke(bool Ready, bool TimedOut);

 private:
  void Begin(std::unique_ptr<TAtspiBridge> Begun);
  TSleep SleepFor(std::optional<TMonoTime> Timeout);

  std::unique_ptr<TAtspiBridge> Bridge;
  std::vector<TAtspiWindow*> ShownEarly;  // before the bridge started
  bool Wanted = false, Started = false;
  bool Cut = false;  // the last sleep ends at the bridge's deadline
};
