#pragma once
// What the harnesses of widget sets on the platform's real clock share.

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "toolkit/widgetset/WidgetSet.h"

class TRealTimeHarness {
 public:
  // Turns of the loop, at most 20 ms each, until Done holds; false after 5 s.
  bool PumpUntil(TWidgetSet& Set, const std::function<bool()>& Done) {
    const TMonoTime End = Set.Now() + std::chrono::seconds(5);
    while (!Done()) {
      if (Set.Now() >= End) return false;
      Set.WaitEvents(std::min(End, Set.Now() + std::chrono::milliseconds(20)));
    }
    return true;
  }
  // Time passing in the platform while the program does not wait for it.
  void Stall(TMonoTime Duration) { std::this_thread::sleep_for(Duration); }
  // A harness that cannot read its platform's accessible tree in this process
  // says so; the platform's own clients read it in tests of their own.
  bool ReadAccessibleTree(TNativeWindow&, std::optional<TAccessibleNode>&, std::string& Why) {
    Why = "the accessible tree is read by the platform's own clients in the program's tests";
    return false;
  }
  TPoint ClientOrigin(TNativeWindow&) { return {}; }
  bool RequestAction(TNativeWindow&, std::uint64_t, std::int32_t) { return false; }
};
