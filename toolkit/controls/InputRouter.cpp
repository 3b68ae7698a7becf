// Hover, capture, focus and tab order of a form's controls.
#include "InputRouter.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "Control.h"
#include "toolkit/base/Exceptions.h"

// A client coordinate relative to a control's edge, clamped to the int32 range
// (the pointer may be anywhere while a control holds the mouse).
static std::int32_t Local(std::int32_t Client, std::int32_t Edge) {
  // Subtracts in 64 bits, because a 32-bit difference could overflow: 2147483647 less an edge of
  // -5 comes out as 2147483647.
  return std::int32_t(std::clamp<std::int64_t>(std::int64_t(Client) - Edge, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

TControl* TInputRouter::ControlAt(std::int32_t X, std::int32_t Y) const {
  // Searched from the back, since the list runs bottom to top and the topmost of overlapping
  // controls must win.
  for (auto It = Controls.rbegin(); It != Controls.rend(); ++It)
    if ((*It)->BoundsRect().Contains(X, Y)) return *It;
  return nullptr;
}

void TInputRouter::SetHot(TControl* Control) {
  if (Control == Hot) return;
  TControl* Old = Hot;
  // Hot changes before either control is told and is tested again after MouseLeave, whose handler
  // may have cleared it through Forget.
  Hot = Control;
  if (Old) Old->MouseLeave();
  if (Hot) Hot->MouseEnter();
}

bool TInputRouter::WantsMouseLeave() const { return Hot && Hot->ShowsHot(); }

void TInputRouter::Mouse(const TWindowEvent& E) {
  using TKind = TWindowEvent::TKind;
  if (E.Kind == TKind::MouseLeave) {
    // A held button keeps Hot as it is; the release works it out again.
    if (!Capture) SetHot(nullptr);
    return;
  }
  if (E.Kind == TKind::MouseDown) {
    if (Capture) return;  // a second button while one is held
    TControl* Target = ControlAt(E.X, E.Y);
    SetHot(Target);
    if (!Target) return;
    Capture = Target;
    CaptureButton = E.Button;
    if (Target->CanFocus()) SetFocused(Target);
    Target->MouseDown(E.Button, Local(E.X, Target->Left()), Local(E.Y, Target->Top()));
    return;
  }
  if (E.Kind == TKind::MouseMove) {
    if (!Capture) SetHot(ControlAt(E.X, E.Y));
    if (TControl* Target = Capture ? Capture : Hot)
      Target->MouseMove(Local(E.X, Target->Left()), Local(E.Y, Target->Top()));
    return;
  }
  if (E.Kind == TKind::MouseUp) {
    // With the left button held, a right press and its release both do nothing.
    if (!Capture || E.Button != CaptureButton) return;
    TControl* Target = Capture;
    // The mouse is free before Target hears of the release, so whatever MouseUp sets off finds
    // this capture gone.
    Capture = nullptr;
    SetHot(ControlAt(E.X, E.Y));
    Target->MouseUp(E.Button, Local(E.X, Target->Left()), Local(E.Y, Target->Top()));
  }
}

void TInputRouter::KeyDown(TKey Key, const std::function<bool(TKey)>& DialogKey) {
  if (Key == TKey::Tab) {
    MoveFocus(1);
    return;
  }
  if (Active && Active->KeyDown(Key)) return;
  if (DialogKey(Key)) return;
  if (Key == TKey::Right) MoveFocus(1);
  if (Key == TKey::Left) MoveFocus(-1);
}

void TInputRouter::KeyUp(TKey Key) {
  if (Active) Active->KeyUp(Key);
}

void TInputRouter::CancelMode() {
  if (Active) Active->CancelMode();
  // A control both focused and capturing gets CancelMode twice, so the call must bear repeating.
  // Active stays, and with it the focus.
  if (Capture) Capture->CancelMode();
  Capture = nullptr;
}

void TInputRouter::WindowGone() {
  CancelMode();
  // Cleared without a MouseLeave.
  Hot = nullptr;
}

// RemoveControl calls this so that no pointer here outlives the control's place in the form; the
// control gets no leave or focus call.
void TInputRouter::Forget(const TControl& Control) {
  if (Active == &Control) Active = nullptr;
  if (Hot == &Control) Hot = nullptr;
  if (Capture == &Control) Capture = nullptr;
}

// Equal tab orders keep the order the controls joined the form.
std::vector<TControl*> TInputRouter::InTabOrder() const {
  // The index breaks ties, as std::sort is not stable: tab orders 2, 0, 0 give the keys (0,1),
  // (0,2), (2,0).
  std::vector<std::pair<std::int32_t, std::size_t>> Keys;
  for (std::size_t I = 0; I < Controls.size(); ++I)
    if (Controls[I]->CanFocus()) Keys.emplace_back(Controls[I]->TabOrder(), I);
  std::sort(Keys.begin(), Keys.end());
  std::vector<TControl*> Focusable;
  for (const auto& Key : Keys) Focusable.push_back(Controls[Key.second]);
  return Focusable;
}

TControl* TInputRouter::FirstInTabOrder() const {
  const std::vector<TControl*> Order = InTabOrder();
  return Order.empty() ? nullptr : Order.front();
}

// InsertControl asks before listing the new control, so the first focusable one gets 0.
std::int32_t TInputRouter::NextTabOrder() const { return std::int32_t(InTabOrder().size()); }

void TInputRouter::MoveFocus(int Step) {
  const std::vector<TControl*> Order = InTabOrder();
  if (Order.empty()) return;
  const std::ptrdiff_t Count = std::ptrdiff_t(Order.size());
  const std::ptrdiff_t At = std::find(Order.begin(), Order.end(), Active) - Order.begin();
  // With three controls and none focused, Step 1 gives -1 + 1 = 0, the first; Step -1 gives -1,
  // which the double remainder turns into 2, the last, where a single % would stay negative.
  const std::ptrdiff_t From = At == Count ? (Step > 0 ? -1 : 0) : At;
  SetFocused(Order[std::size_t(((From + Step) % Count + Count) % Count)]);
}

void TInputRouter::SetFocused(TControl* Control) {
  if (Control == Active) return;
  if (Control && (Control->Parent() != &Owner || !Control->CanFocus()))
    throw EInvalidOperation("Cannot focus control '" + Control->Name() + "'");
  TControl* Old = Active;
  // Set before Old is told, so Old already sees the new focus; tested again below because Old's
  // handlers may change it.
  Active = Control;
  if (Old) {
    Old->FocusChanged(false);
    Old->NotifyAccessible(TAccessibleChange::States);
  }
  if (Active) {
    Active->FocusChanged(true);
    Active->NotifyAccessible(TAccessibleChange::States);
  }
}
