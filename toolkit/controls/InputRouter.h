#pragma once
// Where a form's input goes: the control under the pointer, the one holding the
// mouse since a button went down on it, the focused one, and the tab order the
// focus moves along. The form hands it the window's mouse and key events.

#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/widgetset/WidgetSet.h"

class TControl;
class TForm;

class TInputRouter {
 public:
  // Controls are Owner's, bottom to top; the router keeps a reference to both.
  TInputRouter(const TForm& Owner, const std::vector<TControl*>& Controls) : Owner(Owner), Controls(Controls) {}

  TControl* Focused() const { return Active; }
  // Moves the keyboard focus to Control (one of the owner's that can focus, or
  // null); throws EInvalidOperation for any other.
  void SetFocused(TControl* Control);
  // The control that takes the focus first: the lowest tab order.
  TControl* FirstInTabOrder() const;
  // From the focused control Step places along the tab order, round at either
  // end; with none focused, forward goes to the first and back to the last.
  void MoveFocus(int Step);
  // The tab order of a control joining the form without one: after the others.
  std::int32_t NextTabOrder() const;

  // Mouse events go to the control under the pointer, or to the one that took
  // the button press until its release, in its own coordinates.
  void Mouse(const TWindowEvent& Event);
  // Whether the control under the pointer needs to hear that it left the window.
  bool WantsMouseLeave() const;
  // Tab moves the focus on; another key goes to the focused control, then to
  // DialogKey, and an arrow neither used moves the focus (Right on, Left back).
  void KeyDown(TKey Key, const std::function<bool(TKey)>& DialogKey);
  void KeyUp(TKey Key);

  // The focused and the capturing control forget half-done presses.
  void CancelMode();
  // As CancelMode, and no control is under the pointer or holds the mouse.
  void WindowGone();
  // Control leaves the owner's controls.
  void Forget(const TControl& Control);

 private:
  void SetHot(TControl* Control);
  TControl* ControlAt(std::int32_t X, std::int32_t Y) const;
  std::vector<TControl*> InTabOrder() const;

  const TForm& Owner;
  const std::vector<TControl*>& Controls;
  TControl* Active = nullptr;
  TControl* Hot = nullptr;      // under the pointer
  TControl* Capture = nullptr;  // took a button press, gets the mouse until its release
  TMouseButton CaptureButton = TMouseButton::Left;
};
