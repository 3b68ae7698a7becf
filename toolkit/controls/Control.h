#pragma once
// A visible component inside a form's client area: its bounds, its canvas over
// that part of the window's framebuffer, the input the form routes to it, and
// what it is to assistive technology (its parent form's tree, Accessible.h).
//
// A control class of its own implements:
//   Paint             all it shows, through Canvas(), over the form's colour;
//   PrepareGlyphs     if Paint draws text: renders its glyphs ahead (::PrepareGlyphs,
//                     FontEngine.h), as the form asks before its window's pixels exist;
//   input             the handlers below it answers, and CanFocus if it takes keys;
//   accessibility     AccessibleRole and the others where it is no plain canvas,
//                     NotifyAccessible when its name or state changes;
//   DefineProperties  the properties a layout may set (calling the base's first);
// and, for a routine of its that every timer tick runs, a line in the
// program's list of the tick's routines (shell/tick-path.ld), which the linker
// places together. A layout makes the control once the program has registered
// the class (RegisterComponentClass, ComponentClasses.h).

#include <cstdint>
#include <memory>

#include "Component.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/widgetset/WidgetSet.h"

class TForm;
class TControlCanvasTarget;

class TControl : public TComponent, public TAccessible {
 public:
  explicit TControl(TComponent* Owner = nullptr);
  // Leaves its parent form, which forgets its focus, hover and capture.
  ~TControl() override;

  TForm* Parent() const { return ParentForm; }
  // Joins Form's controls on top of the others (nullptr: leaves its form).
  void SetParent(TForm* Form);

  // Bounds in the parent's client coordinates. Width and Height must not be
  // negative (EInvalidOperation); moving a shown control repaints both areas.
  std::int32_t Left() const { return ControlLeft; }
  std::int32_t Top() const { return ControlTop; }
  std::int32_t Width() const { return ControlWidth; }
  std::int32_t Height() const { return ControlHeight; }
  void SetLeft(std::int32_t Value) { SetBounds(Value, ControlTop, ControlWidth, ControlHeight); }
  void SetTop(std::int32_t Value) { SetBounds(ControlLeft, Value, ControlWidth, ControlHeight); }
  void SetWidth(std::int32_t Value) { SetBounds(ControlLeft, ControlTop, Value, ControlHeight); }
  void SetHeight(std::int32_t Value) { SetBounds(ControlLeft, ControlTop, ControlWidth, Value); }
  void SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height);
  // Left, Top, Left + Width, Top + Height, the far edges clamped to the int32 range.
  TRect BoundsRect() const;

  // Drawing on this control's area of the parent window; usable at any time on
  // the GUI thread. The first use creates the parent's window if need be; a
  // control without a parent throws EInvalidOperation.
  TCanvas& Canvas();

  // Position among the parent's focusable controls; set when the control joins
  // a form unless a value was given.
  std::int32_t TabOrder() const { return ControlTabOrder; }
  void SetTabOrder(std::int32_t Value);
  virtual bool CanFocus() const { return false; }
  bool Focused() const;
  void SetFocus();

  void DefineProperties(TPropertyList& List) override;

  // Draws the whole control through Canvas(); the form calls it after filling
  // the control's area with its own colour.
  virtual void Paint() {}
  // Paints now if the parent has a window (the damage is presented later).
  void Repaint();
  // Renders ahead, in the canvas's default font, the glyphs Paint will draw;
  // the form asks before its window's pixels exist (see TForm::HandleNeeded).
  virtual void PrepareGlyphs() {}

  // Input routed by the parent form, in control coordinates. Mouse events go to
  // the control under the pointer, or to the one that took the button press
  // until its release; keys go to the focused control.
  virtual void MouseDown(TMouseButton, std::int32_t /*X*/, std::int32_t /*Y*/) {}
  virtual void MouseMove(std::int32_t /*X*/, std::int32_t /*Y*/) {}
  virtual void MouseUp(TMouseButton, std::int32_t /*X*/, std::int32_t /*Y*/) {}
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  // Whether the control looks otherwise while the pointer is over it, and so
  // needs MouseLeave when the pointer leaves the window from it.
  virtual bool ShowsHot() const { return false; }
  // True when the control used the key.
  virtual bool KeyDown(TKey) { return false; }
  virtual bool KeyUp(TKey) { return false; }
  virtual void FocusChanged(bool /*Focused*/) {}
  // Forget half-done key and mouse presses (the window lost the focus, or a
  // modal form took the input).
  virtual void CancelMode() {}

  // By default a control is a canvas named by its component name, enabled,
  // visible and showing while its form is, focusable when it can take the
  // focus, focused while it has the focus of the active window; no action.
  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Canvas; }
  std::string AccessibleName() const override { return Name(); }
  TAccessibleStates AccessibleStates() const override;
  TRect AccessibleBounds() const override { return BoundsRect(); }
  TAccessible* AccessibleParent() const override;
  // Runs action Index of AccessibleActions, as the user's input would.
  virtual void DoAccessibleAction(std::size_t /*Index*/) {}
  // Tells the parent's window that Change happened to this control.
  void NotifyAccessible(TAccessibleChange Change);

 protected:
  // Called before each drawing reaches the surface; throws if no drawing
  // context can be had.
  virtual void RequireContext() {}

 private:
  friend class TControlCanvasTarget;
  friend class TForm;

  TForm* ParentForm = nullptr;
  std::int32_t ControlLeft = 0, ControlTop = 0, ControlWidth = 0, ControlHeight = 0;
  std::int32_t ControlTabOrder = -1;  // -1: not given yet
  std::unique_ptr<TControlCanvasTarget> Target;
  std::unique_ptr<TCanvas> ControlCanvas;
};
