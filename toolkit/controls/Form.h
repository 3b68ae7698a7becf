#pragma once
// A top-level window: its own properties, the controls inside its client
// area, painting of lost areas, presenting of damage, its input router, and
// the root of what its window is to assistive technology (Accessible.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Component.h"
#include "Control.h"
#include "InputRouter.h"
#include "LayoutResource.h"
#include "Publisher.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/widgetset/WidgetSet.h"

enum TPosition { poDesigned, poOwnerFormCenter };
enum TFormBorderStyle { bsSizeable, bsDialog };
enum TModalResult { mrNone, mrOk, mrCancel };

class TFormCanvasTarget;

class TForm : public TComponent, public TAccessible, private TWindowEventSink {
 public:
  explicit TForm(TComponent* Owner = nullptr);
  // Destroys its components first, then its window.
  ~TForm() override;

  // Left and Top place the outer frame's top-left corner on the screen; Width
  // and Height (the same as ClientWidth and ClientHeight) are the client
  // area's. These, Caption, Position and BorderStyle are fixed once the window
  // exists (EInvalidOperation); the size then follows the user's resizing.
  std::int32_t Left() const { return FormLeft; }
  std::int32_t Top() const { return FormTop; }
  std::int32_t Width() const { return FormWidth; }
  std::int32_t Height() const { return FormHeight; }
  std::int32_t ClientWidth() const { return FormWidth; }
  std::int32_t ClientHeight() const { return FormHeight; }
  const std::string& Caption() const { return FormCaption; }
  TPosition Position() const { return FormPosition; }
  TFormBorderStyle BorderStyle() const { return FormBorderStyle; }
  TColor Color() const { return FormColor; }
  void SetLeft(std::int32_t Value);
  void SetTop(std::int32_t Value);
  void SetWidth(std::int32_t Value);
  void SetHeight(std::int32_t Value);
  void SetClientWidth(std::int32_t Value) { SetWidth(Value); }
  void SetClientHeight(std::int32_t Value) { SetHeight(Value); }
  void SetCaption(const std::string& Value);
  void SetPosition(TPosition Value);
  void SetBorderStyle(TFormBorderStyle Value);
  // Repaints the whole client area when the window exists.
  void SetColor(TColor Value);
  // A dialog's window is transient for PopupParent's and, with
  // poOwnerFormCenter, opens centred over it.
  void SetPopupParent(TForm* Form) { PopupParent = Form; }

  // Creates the window if need be and shows it, with the focus on the first
  // control in tab order, and runs OnShow; nothing more if already shown.
  void Show();
  // Destroys the window; the next Show makes a new one.
  void Hide();
  bool Visible() const { return IsShown; }
  // The window has the keyboard focus (between its FocusGained and FocusLost).
  bool Active() const { return IsActive; }
  // A modal form ends its modal loop with mrCancel, the main form ends the
  // application's loop, any other form hides.
  virtual void Close();
  // Another program destroyed the window, and the form has not closed yet:
  // it closes as soon as it takes input again (once the modal form that
  // holds the input has ended).
  bool WindowLost() const { return LostWindow; }
  // Shows the form and runs a loop in which only it takes input and no timer
  // ticks, until ModalResult is set; returns it.
  TModalResult ShowModal();
  TModalResult ModalResult() const { return FormModalResult; }
  void SetModalResult(TModalResult Value) { FormModalResult = Value; }

  TNotifyEvent OnShow;

  // The window, or null until it is first needed.
  TNativeWindow* Window() const { return NativeWindow.get(); }
  // Creates the window now if it does not exist: the client area filled with
  // Color and every control painted.
  void HandleNeeded();
  // Drawing over the whole client area.
  TCanvas& Canvas();

  const std::vector<TControl*>& Controls() const { return FormControls; }
  TControl* ActiveControl() const { return Input.Focused(); }
  // Moves the keyboard focus to Control (one of ours that can focus, or null).
  void SetActiveControl(TControl* Control);
  // The control that takes the focus first: the lowest tab order.
  TControl* FirstInTabOrder() const;

  // Fills Area with Color, runs Paint and repaints the controls that meet it.
  void RepaintArea(const TRect& Area);
  // Drawing adds its area here (client coordinates) ...
  void AddDamage(const TRect& Area);
  // ... and the application presents it once after each dispatched event or tick.
  void PresentDamage();
  // Hears of every write to the window's pixels.
  TPixelWrites& Writes() { return PixelWrites; }

  void DefineProperties(TPropertyList& List) override;

  // A frame (a dialog for bsDialog) named by its caption, whose children are
  // its controls, bottom to top.
  TAccessibleRole AccessibleRole() const override;
  std::string AccessibleName() const override { return FormCaption; }
  TAccessibleStates AccessibleStates() const override;
  TRect AccessibleBounds() const override { return {0, 0, FormWidth, FormHeight}; }
  TAccessible* AccessibleParent() const override { return nullptr; }
  std::size_t AccessibleChildCount() const override { return FormControls.size(); }
  TAccessible* AccessibleChild(std::size_t Index) const override;
  // Tells the window that Change happened to the form.
  void NotifyAccessible(TAccessibleChange Change);

 protected:
  // The form's own drawing over its background, before the controls.
  virtual void Paint() {}
  // A key no control used; true when the form used it.
  virtual bool DialogKey(TKey) { return false; }
  // Tells the layout reader the fields and handlers a layout may name.
  virtual void Publish(TPublisher&) {}

 private:
  friend class TControl;
  friend class TLayoutReader;
  friend class TApplication;

  void WindowEvent(const TWindowEvent& Event) override;
  void HandleEvent(const TWindowEvent& Event);
  void Resized(std::int32_t NewWidth, std::int32_t NewHeight);
  void KeyEvent(const TWindowEvent& Event);
  void Activated(bool Now);
  void AccessibleRequest(const TWindowEvent& Event);
  void CancelMode();
  void InsertControl(TControl& Control);
  void RemoveControl(TControl& Control);
  void CheckNoWindow(const char* Property) const;

  std::int32_t FormLeft = 0, FormTop = 0, FormWidth = 0, FormHeight = 0;
  std::string FormCaption;
  TPosition FormPosition = poDesigned;
  TFormBorderStyle FormBorderStyle = bsSizeable;
  TColor FormColor = clBtnFace;
  TForm* PopupParent = nullptr;
  TModalResult FormModalResult = mrNone;

  std::unique_ptr<TNativeWindow> NativeWindow;
  bool IsShown = false;
  bool IsActive = false;
  bool Destroying = false;
  bool LostWindow = false;
  TRect Damage;
  TPixelWrites PixelWrites;
  std::unique_ptr<TFormCanvasTarget> Target;
  std::unique_ptr<TCanvas> FormCanvas;

  std::vector<TControl*> FormControls;  // bottom to top
  TInputRouter Input{*this, FormControls};
};
