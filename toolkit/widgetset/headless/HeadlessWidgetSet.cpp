// The headless widget set: window list, event queue and virtual clock.
#include "HeadlessWidgetSet.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "toolkit/graphics/FontSource.h"
#include "toolkit/widgetset/FramebufferSize.h"

// NewWindow and Post share this check, so a bad Resize is refused where it is queued and not
// later, inside WaitEvents.
static void CheckSize(std::int32_t Width, std::int32_t Height) { CheckClientSize("headless", Width, Height); }

// The caller owns the window; LiveWindows keeps a bare pointer that the window's destructor takes
// out through Forget, so the widget set must outlive its windows. The size is checked first, so a
// refused window uses up no id.
std::unique_ptr<TNativeWindow> THeadlessWidgetSet::NewWindow(const TWindowParams& Params,
                                                                TWindowEventSink& Sink) {
  CheckSize(Params.ClientWidth, Params.ClientHeight);
  // Ids are not reused, so an event queued for a destroyed window cannot reach a later one that
  // happens to get the same address.
  std::unique_ptr<THeadlessWindow> W(new THeadlessWindow(*this, Params, Sink, NextId++));
  LiveWindows.push_back(W.get());
  return W;
}

TFontSource* THeadlessWidgetSet::Fonts() { return &SystemFontSource(); }

bool THeadlessWidgetSet::GrantWindowContext(TNativeWindow& W) {
  // Called only for its exception: a foreign window throws before the gate is asked.
  Window(W);  // one of ours
  return Gate.Grant(TPlatformResource::WindowContext);
}

// Runs from the window's destructor. Its waiting events go with it, so HasPendingEvents does not
// count events that nobody can receive.
void THeadlessWidgetSet::Forget(const THeadlessWindow& Window) {
  std::erase(LiveWindows, &Window);
  std::erase_if(Queue, [&](const TQueued& Q) { return Q.WindowId == Window.Id; });
}

THeadlessWindow& THeadlessWidgetSet::Window(const TNativeWindow& Window) const {
  for (THeadlessWindow* W : LiveWindows)
    if (W == &Window) return *W;
  throw std::invalid_argument("not a live window of this headless widget set");
}

void THeadlessWidgetSet::AdvanceClock(TMonoTime By) {
  if (By < TMonoTime::zero()) throw std::invalid_argument("the virtual clock only moves forward");
  // Compares By with the room left, because the sum itself could overflow. If the maximum were 100
  // and Clock 90, a By of 20 would exceed the 10 left and the clock would stop at 100.
  Clock = By > TMonoTime::max() - Clock ? TMonoTime::max() : Clock + By;
}

// Unlike AdvanceClock, an earlier time is accepted and changes nothing, so WaitEvents can pass a
// deadline that is already over.
void THeadlessWidgetSet::AdvanceClockTo(TMonoTime Time) { Clock = std::max(Clock, Time); }

void THeadlessWidgetSet::WaitEvents(std::optional<TMonoTime> Deadline) {
  // OnIdle may post events, which is why the queue is tested again afterwards.
  if (Queue.empty() && !Deadline && OnIdle) OnIdle();
  if (Queue.empty()) {
    if (Deadline) AdvanceClockTo(*Deadline);
    return;
  }
  // One at a time from the front: a sink may run a nested loop that takes the rest.
  while (!Queue.empty()) {
    // Copied and popped before delivery: the sink may post, run a nested loop or destroy a window,
    // and each of these changes Queue. Events posted by a sink are still delivered in this same
    // call.
    const TQueued Q = Queue.front();
    Queue.pop_front();
    Deliver(Q.WindowId, Q.Event);
  }
}

void THeadlessWidgetSet::Deliver(std::uint64_t WindowId, const TWindowEvent& Event) {
  const auto It = std::find_if(LiveWindows.begin(), LiveWindows.end(),
                               [&](const THeadlessWindow* W) { return W->Id == WindowId; });
  if (It == LiveWindows.end()) return;
  THeadlessWindow& W = **It;
  // The screen loses the area before the sink hears of it; the other way round, a Present made by
  // the handler would be wiped out again.
  if (Event.Kind == TWindowEvent::TKind::Exposed) W.LoseScreen(Event.Area);
  if (Event.Kind != TWindowEvent::TKind::Resize) return W.Sink.WindowEvent(Event);
  W.Reallocate(Event.Width, Event.Height);
  TWindowEvent Resized = Event;
  // The sink gets the size the framebuffer really has, which may be smaller than the one asked
  // for, so it can lay out and draw within the surface.
  Resized.Width = W.ClientWidth();
  Resized.Height = W.ClientHeight();
  // Nothing touches W after the sink call, since the handler may destroy the window.
  W.Sink.WindowEvent(Resized);
}

void THeadlessWidgetSet::Post(const TNativeWindow& Window, const TWindowEvent& Event) {
  if (Event.Kind == TWindowEvent::TKind::Resize) CheckSize(Event.Width, Event.Height);
  // Throws for a window that is not live, with nothing queued. The id is stored instead of a
  // pointer, so the entry cannot dangle.
  Queue.push_back({this->Window(Window).Id, Event});
}

using TKind = TWindowEvent::TKind;

static TWindowEvent MouseEvent(TKind Kind, std::int32_t X, std::int32_t Y, TMouseButton Button) {
  TWindowEvent E;
  E.Kind = Kind;
  E.X = X;
  E.Y = Y;
  E.Button = Button;
  return E;
}

static TWindowEvent KeyEvent(TKind Kind, TKey Key) {
  TWindowEvent E;
  E.Kind = Kind;
  E.Key = Key;
  return E;
}

static TWindowEvent PlainEvent(TKind Kind) {
  TWindowEvent E;
  E.Kind = Kind;
  return E;
}

void THeadlessWidgetSet::PostMouseDown(const TNativeWindow& W, std::int32_t X, std::int32_t Y,
                                       TMouseButton Button) {
  Post(W, MouseEvent(TKind::MouseDown, X, Y, Button));
}

void THeadlessWidgetSet::PostMouseUp(const TNativeWindow& W, std::int32_t X, std::int32_t Y,
                                     TMouseButton Button) {
  Post(W, MouseEvent(TKind::MouseUp, X, Y, Button));
}

void THeadlessWidgetSet::PostMouseMove(const TNativeWindow& W, std::int32_t X, std::int32_t Y) {
  // A move carries Left whether or not a button is down; held buttons are not tracked here.
  Post(W, MouseEvent(TKind::MouseMove, X, Y, TMouseButton::Left));
}

void THeadlessWidgetSet::PostMouseLeave(const TNativeWindow& W) { Post(W, PlainEvent(TKind::MouseLeave)); }
void THeadlessWidgetSet::PostKeyDown(const TNativeWindow& W, TKey Key) {
  // The key state changes when the event is posted, not when it is delivered, so a second
  // PostKeyDown is already a repeat before WaitEvents has run.
  if (!Keys(W).Press(std::size_t(Key))) return;
  Post(W, KeyEvent(TKind::KeyDown, Key));
}

void THeadlessWidgetSet::PostKeyUp(const TNativeWindow& W, TKey Key) {
  // A key pressed in one window and released in another queues the KeyDown alone.
  if (!Keys(W).Release(std::size_t(Key))) return;
  Post(W, KeyEvent(TKind::KeyUp, Key));
}

void THeadlessWidgetSet::PostFocusGained(const TNativeWindow& W) { Post(W, PlainEvent(TKind::FocusGained)); }

void THeadlessWidgetSet::PostFocusLost(const TNativeWindow& W) {
  // Takes effect at once: a PostKeyUp made after this queues nothing, even while the FocusLost
  // still waits.
  Keys(W).FocusLost();
  Post(W, PlainEvent(TKind::FocusLost));
}
void THeadlessWidgetSet::PostCloseRequest(const TNativeWindow& W) { Post(W, PlainEvent(TKind::CloseRequest)); }

void THeadlessWidgetSet::PostExposed(const TNativeWindow& W, const TRect& Area) {
  TWindowEvent E = PlainEvent(TKind::Exposed);
  E.Area = Area;
  Post(W, E);
}

void THeadlessWidgetSet::PostResize(const TNativeWindow& W, std::int32_t Width, std::int32_t Height) {
  TWindowEvent E = PlainEvent(TKind::Resize);
  E.Width = Width;
  E.Height = Height;
  Post(W, E);
}

bool THeadlessWidgetSet::PostRequest(const TNativeWindow& W, TWindowEvent::TKind Kind, std::uint64_t Object,
                                     std::int32_t Action) {
  // Both kinds count together, over all windows. Counting the queue afresh needs no counter to be
  // kept right when events are delivered or Forget removes them.
  const auto Waiting = std::count_if(Queue.begin(), Queue.end(), [](const TQueued& Q) {
    return Q.Event.Kind == TWindowEvent::TKind::AccessibleAction || Q.Event.Kind == TWindowEvent::TKind::AccessibleFocus;
  });
  // Tested before Post, so at the limit even a foreign window gets false instead of an exception.
  if (std::size_t(Waiting) >= MaxAccessibleRequests) return false;
  TWindowEvent E;
  E.Kind = Kind;
  E.Object = Object;
  E.Action = Action;
  Post(W, E);
  return true;
}

bool THeadlessWidgetSet::PostAccessibleAction(const TNativeWindow& W, std::uint64_t Object, std::int32_t Action) {
  return PostRequest(W, TWindowEvent::TKind::AccessibleAction, Object, Action);
}

bool THeadlessWidgetSet::PostAccessibleFocus(const TNativeWindow& W, std::uint64_t Object) {
  return PostRequest(W, TWindowEvent::TKind::AccessibleFocus, Object, 0);
}
