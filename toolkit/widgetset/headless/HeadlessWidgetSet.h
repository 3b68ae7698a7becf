#pragma once
// A widget set without a window system, for tests and snapshot tools: windows
// over in-memory framebuffers, a virtual clock, injected input, and a fault gate
// that decides which of the platform's resources it grants.
//
// Time stands still until someone moves it: WaitEvents delivers the injected
// events queued so far; with none queued it moves the clock to the deadline at
// once instead of sleeping; with none queued and no deadline it calls OnIdle (if
// set) and returns at once without waiting.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "HeadlessFaultGate.h"
#include "HeadlessWindow.h"
#include "toolkit/widgetset/KeyRule.h"
#include "toolkit/widgetset/WidgetSet.h"

class THeadlessWidgetSet final : public TWidgetSet {
 public:
  THeadlessWidgetSet() = default;
  THeadlessWidgetSet(const THeadlessWidgetSet&) = delete;
  THeadlessWidgetSet& operator=(const THeadlessWidgetSet&) = delete;

  // Throws std::invalid_argument for a negative or too large client size.
  std::unique_ptr<TNativeWindow> NewWindow(const TWindowParams& Params,
                                              TWindowEventSink& Sink) override;
  bool GrantWindowContext(TNativeWindow& Window) override;
  bool GrantImageContext() override { return Gate.Grant(TPlatformResource::BitmapContext); }
  bool GrantTimer() override { return Gate.Grant(TPlatformResource::SystemTimer); }
  // The host's fonts, so that text looks as it does on the host's own windows.
  TFontSource* Fonts() override;
  TMonoTime Now() override { return Clock; }
  void WaitEvents(std::optional<TMonoTime> Deadline) override;

  // The virtual clock starts at 0 and only moves forward (saturating at its maximum).
  void AdvanceClock(TMonoTime By);
  void AdvanceClockTo(TMonoTime Time);

  // Live windows in creation order.
  const std::vector<THeadlessWindow*>& Windows() const { return LiveWindows; }
  // The headless window behind Window; throws std::invalid_argument if it is not one of ours.
  THeadlessWindow& Window(const TNativeWindow& Window) const;

  // Queues an event for Window as it is; delivered in order by WaitEvents. A
  // Resize reallocates the framebuffer when it is delivered, cut to the
  // screen and keeping the pixels that still fit, and is delivered with the
  // framebuffer's size; an Exposed makes the screen lose Area when it is delivered.
  // The Post helpers below queue what a real widget set makes of the devices.
  void Post(const TNativeWindow& Window, const TWindowEvent& Event);
  void PostMouseDown(const TNativeWindow& W, std::int32_t X, std::int32_t Y,
                     TMouseButton Button = TMouseButton::Left);
  void PostMouseUp(const TNativeWindow& W, std::int32_t X, std::int32_t Y,
                   TMouseButton Button = TMouseButton::Left);
  void PostMouseMove(const TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void PostMouseLeave(const TNativeWindow& W);
  // One keyboard for all windows, keys told apart by TKey. A key goes down
  // and stays held until it goes up; PostKeyDown of a held key is its auto-repeat,
  // whichever window it is sent to, and reaches none. PostKeyUp reaches W only if
  // W took the key's press and has not lost the focus since.
  void PostKeyDown(const TNativeWindow& W, TKey Key);
  void PostKeyUp(const TNativeWindow& W, TKey Key);
  void PostFocusGained(const TNativeWindow& W);
  // W forgets the keys pressed in it.
  void PostFocusLost(const TNativeWindow& W);
  void PostCloseRequest(const TNativeWindow& W);
  void PostExposed(const TNativeWindow& W, const TRect& Area);
  // Throws std::invalid_argument for a size outside the rule (WidgetSet.h).
  void PostResize(const TNativeWindow& W, std::int32_t Width, std::int32_t Height);
  // Assistive technology asks to run action Action of the object named Object
  // (an AccessibleId), or to move the focus there: queued as the request's
  // event. False, and nothing queued, while MaxAccessibleRequests wait.
  bool PostAccessibleAction(const TNativeWindow& W, std::uint64_t Object, std::int32_t Action);
  bool PostAccessibleFocus(const TNativeWindow& W, std::uint64_t Object);
  bool HasPendingEvents() const { return !Queue.empty(); }

  // Called when WaitEvents has nothing to deliver and no deadline to move to,
  // i.e. where a real widget set would sleep until input arrives. It may post
  // events (they are delivered at once) or throw to fail a test loudly.
  std::function<void()> OnIdle;

  THeadlessFaultGate& Faults() { return Gate; }

  // The screen a window's framebuffer is cut to: 2^26 pixels at most.
  static constexpr std::int32_t ScreenWidth = 8192, ScreenHeight = 8192;

 private:
  friend class THeadlessWindow;
  void Forget(const THeadlessWindow& Window);
  TKeyRule<std::size_t(TKey::Other) + 1> Keys(const TNativeWindow& W) const { return {KeysHeld, Window(W).KeysPressed}; }
  void Deliver(std::uint64_t WindowId, const TWindowEvent& Event);
  bool PostRequest(const TNativeWindow& W, TWindowEvent::TKind Kind, std::uint64_t Object, std::int32_t Action);

  struct TQueued {
    std::uint64_t WindowId;
    TWindowEvent Event;
  };
  TMonoTime Clock{0};
  std::uint64_t NextId = 1;
  std::vector<THeadlessWindow*> LiveWindows;
  std::deque<TQueued> Queue;
  mutable TKeySet KeysHeld;
  THeadlessFaultGate Gate;
};
