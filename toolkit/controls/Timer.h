#pragma once
// A component that runs OnTimer about every Interval milliseconds through the
// message loop while it is enabled.

#include <cstdint>

#include "Component.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* Owner = nullptr);
  // Disarms: no tick after destruction.
  ~TTimer() override;

  // The timer is armed while Enabled, Interval > 0 and OnTimer is assigned.
  // Assigning a value it already has changes nothing; a change re-arms it, with
  // the first tick one Interval later. Arming asks for a system timer; when none
  // is granted it throws EOutOfResources(SNoTimers) and Enabled reads false, so
  // a later assignment of true tries again.
  bool Enabled() const { return IsEnabled; }
  void SetEnabled(bool Value);
  // Milliseconds; default 1000. Negative values throw EInvalidOperation.
  std::int32_t Interval() const { return IntervalMs; }
  void SetInterval(std::int32_t Value);
  const TNotifyEvent& OnTimer() const { return Handler; }
  // Assigning a handler while armed keeps the schedule.
  void SetOnTimer(TNotifyEvent Value);

  // Runs OnTimer once; the application calls it when the timer is due.
  void Tick();

  void DefineProperties(TPropertyList& List) override;

 protected:
  void Loaded() override;

 private:
  void UpdateTimer();

  bool IsEnabled = true;
  std::int32_t IntervalMs = 1000;
  TNotifyEvent Handler;
  bool InTick = false;
  TNotifyEvent Retired;  // a handler replaced while it ran
};
