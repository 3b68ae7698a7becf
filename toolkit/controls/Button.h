#pragma once
// A flat push button: runs OnClick once per press, by the mouse (press and
// release inside; dragging out cancels, dragging back in re-arms), by Space
// while focused (pushed on key down, click on key up) or by Return while
// focused (click on key down).

#include <string>
#include <vector>

#include "Control.h"

class TButton : public TControl {
 public:
  explicit TButton(TComponent* Owner = nullptr);

  const std::string& Caption() const { return ButtonCaption; }
  void SetCaption(const std::string& Value);
  TNotifyEvent OnClick;

  // Runs OnClick.
  void Click();
  // The pushed look: held by the mouse with the pointer inside, or by Space.
  bool Pushed() const { return (MouseHeld && MouseInside) || SpaceHeld; }
  // The pointer is over the button.
  bool Hot() const { return IsHot; }

  bool CanFocus() const override { return true; }
  void Paint() override;
  void PrepareGlyphs() override;
  void MouseDown(TMouseButton Button, std::int32_t X, std::int32_t Y) override;
  void MouseMove(std::int32_t X, std::int32_t Y) override;
  void MouseUp(TMouseButton Button, std::int32_t X, std::int32_t Y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool ShowsHot() const override { return true; }
  bool KeyDown(TKey Key) override;
  bool KeyUp(TKey Key) override;
  void FocusChanged(bool Focused) override;
  void CancelMode() override;

  void DefineProperties(TPropertyList& List) override;

  // A push button named by its caption; its one action, "click", is Click.
  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::PushButton; }
  std::string AccessibleName() const override { return ButtonCaption; }
  std::vector<std::string> AccessibleActions() const override { return {"click"}; }
  void DoAccessibleAction(std::size_t Index) override;

 private:
  std::string ButtonCaption;
  bool MouseHeld = false;    // the left button went down on us and is not released
  bool MouseInside = false;  // ... and the pointer is inside
  bool SpaceHeld = false;
  bool ReturnHeld = false;
  bool IsHot = false;
};
