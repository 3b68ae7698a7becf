// Arming and disarming a timer in the application's queue.
#include "Timer.h"

#include <chrono>
#include <string>

#include "Application.h"
#include "PropertyList.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/base/Messages.h"

// Keeps the application's timer queue in step with the timer's settings. Setters store a value and
// pass changes that affect scheduling to UpdateTimer, which disarms and then arms again if the
// timer can run. During loading it does nothing, and Loaded arms once with the settings complete.
TTimer::TTimer(TComponent* Owner) : TComponent(Owner) {}

TTimer::~TTimer() { Application->Timers().Disarm(*this); }

void TTimer::SetEnabled(bool Value) {
  if (Value == IsEnabled) return;
  IsEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(std::int32_t Value) {
  if (Value == IntervalMs) return;
  if (Value < 0) throw EInvalidOperation("Invalid timer interval " + std::to_string(Value));
  IntervalMs = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  const bool Had = bool(Handler);
  // The running handler must outlive its own call; later replacements are not running.
  if (InTick && !Retired) Retired = std::move(Handler);
  Handler = std::move(Value);
  // Only gaining or losing a handler matters to the queue; swapping one for another keeps the
  // deadline.
  if (Had != bool(Handler)) UpdateTimer();
}

void TTimer::Loaded() { UpdateTimer(); }

void TTimer::UpdateTimer() {
  if (Loading()) return;
  TTimerQueue& Queue = Application->Timers();
  Queue.Disarm(*this);
  if (!IsEnabled || IntervalMs <= 0 || !Handler) return;
  try {
    TWidgetSet& Set = Application->WidgetSet();
    const TMonoTime Now = Set.Now();
    if (!Set.GrantTimer()) throw EOutOfResources(SNoTimers);
    Queue.Arm(*this, Now, std::chrono::milliseconds(IntervalMs));
  } catch (...) {
    // Without this, a later SetEnabled(true) would see no change and never retry.
    IsEnabled = false;
    throw;
  }
}

void TTimer::Tick() {
  // A tick arriving while the handler still runs is dropped.
  if (!Handler || InTick) return;
  // The destructor resets the state even when the handler throws.
  struct TTickScope {
    TTimer& T;
    ~TTickScope() {
      T.InTick = false;
      T.Retired = nullptr;
    }
  } Scope{*this};
  InTick = true;
  Handler(this);
}

void TTimer::DefineProperties(TPropertyList& List) {
  TComponent::DefineProperties(List);
  List.Boolean("Enabled", [this](bool V) { SetEnabled(V); });
  List.Integer("Interval", [this](std::int32_t V) { SetInterval(V); });
  List.Event("OnTimer", [this](TNotifyEvent V) { SetOnTimer(std::move(V)); });
}
