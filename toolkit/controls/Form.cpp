// The form: window creation, painting of lost areas and presenting; its input
// goes through its router.
#include "Form.h"

#include <algorithm>
#include <string>

#include "Application.h"
#include "PropertyList.h"
#include "toolkit/base/AddressSpaceHold.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/graphics/FontEngine.h"

// The form's own canvas: the whole framebuffer.
class TFormCanvasTarget final : public TCanvasTarget {
 public:
  explicit TFormCanvasTarget(TForm& Form) : Form(Form) {}
  const TPixelSurface& RequireSurface() override {
    Form.HandleNeeded();
    View = Form.Window()->Framebuffer();
    Form.Writes().Touched();
    return View;
  }
  void Damaged(const TRect& Area) override { Form.AddDamage(Area); }
  TPixelWrites* Writes() override { return &Form.Writes(); }

 private:
  TForm& Form;
  TPixelSurface View;
};

TForm::TForm(TComponent* Owner) : TComponent(Owner) { Application->AddForm(*this); }

TForm::~TForm() {
  Destroying = true;
  DestroyComponents();
  for (TControl* C : FormControls) C->ParentForm = nullptr;  // parented here, owned elsewhere
  NativeWindow.reset();
  Application->RemoveForm(*this);
}

void TForm::CheckNoWindow(const char* Property) const {
  if (NativeWindow)
    throw EInvalidOperation(std::string("Cannot change ") + Property + " of form '" + Name() +
                            "' once its window exists");
}

void TForm::SetLeft(std::int32_t Value) {
  if (Value == FormLeft) return;
  CheckNoWindow("Left");
  FormLeft = Value;
}

void TForm::SetTop(std::int32_t Value) {
  if (Value == FormTop) return;
  CheckNoWindow("Top");
  FormTop = Value;
}

void TForm::SetWidth(std::int32_t Value) {
  if (Value == FormWidth) return;
  CheckNoWindow("Width");
  if (Value < 0) throw EInvalidOperation("Invalid width " + std::to_string(Value) + " for form '" + Name() + "'");
  FormWidth = Value;
}

void TForm::SetHeight(std::int32_t Value) {
  if (Value == FormHeight) return;
  CheckNoWindow("Height");
  if (Value < 0) throw EInvalidOperation("Invalid height " + std::to_string(Value) + " for form '" + Name() + "'");
  FormHeight = Value;
}

void TForm::SetCaption(const std::string& Value) {
  if (Value == FormCaption) return;
  CheckNoWindow("Caption");
  FormCaption = Value;
}

void TForm::SetPosition(TPosition Value) {
  if (Value == FormPosition) return;
  CheckNoWindow("Position");
  FormPosition = Value;
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == FormBorderStyle) return;
  CheckNoWindow("BorderStyle");
  FormBorderStyle = Value;
}

void TForm::SetColor(TColor Value) {
  if (Value == FormColor) return;
  FormColor = Value;
  if (NativeWindow) RepaintArea({0, 0, FormWidth, FormHeight});
}

void TForm::DefineProperties(TPropertyList& List) {
  TComponent::DefineProperties(List);
  List.Integer("Left", [this](std::int32_t V) { SetLeft(V); });
  List.Integer("Top", [this](std::int32_t V) { SetTop(V); });
  List.Integer("Width", [this](std::int32_t V) { SetWidth(V); });
  List.Integer("Height", [this](std::int32_t V) { SetHeight(V); });
  List.Integer("ClientWidth", [this](std::int32_t V) { SetClientWidth(V); });
  List.Integer("ClientHeight", [this](std::int32_t V) { SetClientHeight(V); });
  List.String("Caption", [this](const std::string& V) { SetCaption(V); });
  List.Enum<TPosition>("Position", {{"poDesigned", poDesigned}, {"poOwnerFormCenter", poOwnerFormCenter}},
                       [this](TPosition V) { SetPosition(V); });
  List.Enum<TFormBorderStyle>("BorderStyle", {{"bsSizeable", bsSizeable}, {"bsDialog", bsDialog}},
                              [this](TFormBorderStyle V) { SetBorderStyle(V); });
  List.Color("Color", [this](TColor V) { SetColor(V); });
}

TCanvas& TForm::Canvas() {
  if (!FormCanvas) {
    Target = std::make_unique<TFormCanvasTarget>(*this);
    FormCanvas = std::make_unique<TCanvas>(*Target);
  }
  return *FormCanvas;
}

void TForm::HandleNeeded() {
  if (NativeWindow) return;
  TWindowParams P;
  P.Left = FormLeft;
  P.Top = FormTop;
  P.ClientWidth = FormWidth;
  P.ClientHeight = FormHeight;
  P.Caption = FormCaption;
  P.Color = FormColor;
  P.Sizeable = FormBorderStyle == bsSizeable;
  P.Owner = PopupParent ? PopupParent->Window() : nullptr;
  P.CenterOnOwner = FormPosition == poOwnerFormCenter && P.Owner;
  P.Icon = Application->Icon();
  P.Accessible = this;
  // The controls' face and the glyphs they draw are had before the window's
  // pixels exist, so that the font configuration, held only while a font is
  // looked up, and the font engine, held only while glyphs are rendered, never
  // share the memory peak with the framebuffer. The framebuffer's address space
  // (its pixels and a converted copy at most) is held meanwhile, mapped but
  // never usable, so never resident: where it cannot be had, start-up ends
  // with the out-of-memory line at once, and a font source that checks its own
  // room before a lookup checks it beside the framebuffer's.
  {
    const TAddressSpaceHold Room(2 * std::size_t(FormWidth) * std::size_t(FormHeight) * sizeof(TPixel));
    if (!Room.Held()) throw std::bad_alloc();
    PrepareFontFace(TFont{});
    for (TControl* Control : FormControls) Control->PrepareGlyphs();
  }
  RestFontFaces();
  NativeWindow = Application->WidgetSet().NewWindow(P, *this);
  PixelWrites.Replaced();
  RepaintArea({0, 0, FormWidth, FormHeight});
}

void TForm::Show() {
  HandleNeeded();
  if (IsShown) return;
  NativeWindow->Show();
  IsShown = true;
  if (!Input.Focused()) SetActiveControl(FirstInTabOrder());
  AddDamage({0, 0, FormWidth, FormHeight});
  PresentDamage();
  if (OnShow) OnShow(this);
}

void TForm::Hide() {
  LostWindow = false;  // closed: the next Show makes a new window
  Input.WindowGone();
  IsActive = false;
  NativeWindow.reset();
  IsShown = false;
  Damage = {};
  PixelWrites.Replaced();
}

void TForm::Close() {
  if (Application->ModalForm() == this)
    SetModalResult(mrCancel);
  else if (Application->MainForm() == this)
    Application->Terminate();
  else
    Hide();
}

TModalResult TForm::ShowModal() { return Application->RunModal(*this); }

void TForm::RepaintArea(const TRect& Area) {
  const TRect R = IntersectRect(Area.Normalized(), {0, 0, FormWidth, FormHeight});
  if (R.IsEmpty()) return;
  TCanvas& C = Canvas();
  C.Brush.Color = FormColor;
  C.Brush.Style = bsSolid;
  C.FillRect(R);
  Paint();
  for (TControl* Control : FormControls)
    if (!IntersectRect(Control->BoundsRect(), R).IsEmpty()) Control->Paint();
}

void TForm::AddDamage(const TRect& Area) {
  Damage = UnionRect(Damage, Area);
  PixelWrites.Written(Area);
}

void TForm::PresentDamage() {
  if (!NativeWindow || !IsShown || Damage.IsEmpty()) return;
  const TRect Area = Damage;
  Damage = {};
  NativeWindow->Present(Area);
}

// Every event is one dispatch: an error in its handling goes to the error box,
// and what it drew is presented when it ends.
void TForm::WindowEvent(const TWindowEvent& Event) {
  Application->Dispatch([&] { HandleEvent(Event); });
}

void TForm::HandleEvent(const TWindowEvent& Event) {
  using TKind = TWindowEvent::TKind;
  switch (Event.Kind) {
    case TKind::Exposed:
      RepaintArea(Event.Area);
      return;
    case TKind::Resize:
      Resized(Event.Width, Event.Height);
      return;
    case TKind::FocusGained:
      Activated(true);
      return;
    case TKind::FocusLost:
      CancelMode();
      Activated(false);
      return;
    case TKind::Destroyed:
      LostWindow = true;
      if (Application->AcceptsInput(*this)) Close();
      return;
    default:
      break;
  }
  if (!Application->AcceptsInput(*this)) return;
  switch (Event.Kind) {
    case TKind::CloseRequest:
      Close();
      return;
    case TKind::KeyDown:
    case TKind::KeyUp:
      KeyEvent(Event);
      return;
    case TKind::AccessibleAction:
    case TKind::AccessibleFocus:
      AccessibleRequest(Event);
      return;
    default:
      Input.Mouse(Event);
      if (NativeWindow) NativeWindow->WantMouseLeave(Input.WantsMouseLeave());
      return;
  }
}

// The controls keep their bounds; the part of the client area the window
// gained has no pixels yet and gets the form's colour and the controls there.
void TForm::Resized(std::int32_t NewWidth, std::int32_t NewHeight) {
  const std::int32_t OldWidth = FormWidth, OldHeight = FormHeight;
  PixelWrites.Replaced();  // the window has made a new framebuffer
  FormWidth = std::max(NewWidth, 0);
  FormHeight = std::max(NewHeight, 0);
  if (FormWidth > OldWidth) RepaintArea({OldWidth, 0, FormWidth, FormHeight});
  if (FormHeight > OldHeight) RepaintArea({0, OldHeight, std::min(OldWidth, FormWidth), FormHeight});
  if (FormWidth != OldWidth || FormHeight != OldHeight) NotifyAccessible(TAccessibleChange::Bounds);
}

void TForm::KeyEvent(const TWindowEvent& E) {
  if (E.Kind == TWindowEvent::TKind::KeyDown)
    Input.KeyDown(E.Key, [this](TKey Key) { return DialogKey(Key); });
  else
    Input.KeyUp(E.Key);
}

void TForm::CancelMode() { Input.CancelMode(); }

void TForm::Activated(bool Now) {
  if (Now == IsActive) return;
  IsActive = Now;
  NotifyAccessible(TAccessibleChange::States);
  if (TControl* Focused = ActiveControl()) Focused->NotifyAccessible(TAccessibleChange::States);
}

// A request for an object that went meanwhile, or for an action it lacks, does nothing.
void TForm::AccessibleRequest(const TWindowEvent& Event) {
  for (TControl* Control : FormControls) {
    if (Control->AccessibleId() != Event.Object) continue;
    if (Event.Kind == TWindowEvent::TKind::AccessibleFocus) {
      if (Control->CanFocus()) SetActiveControl(Control);
    } else if (Event.Action >= 0 && std::size_t(Event.Action) < Control->AccessibleActions().size()) {
      Control->DoAccessibleAction(std::size_t(Event.Action));
    }
    return;
  }
}

TAccessibleRole TForm::AccessibleRole() const {
  return FormBorderStyle == bsDialog ? TAccessibleRole::Dialog : TAccessibleRole::Frame;
}

TAccessibleStates TForm::AccessibleStates() const {
  TAccessibleStates S = asEnabled;
  if (IsShown) S |= asVisible | asShowing;
  if (IsActive) S |= asActive;
  if (FormBorderStyle == bsSizeable) S |= asResizable;
  if (Application->ModalForm() == this) S |= asModal;
  return S;
}

TAccessible* TForm::AccessibleChild(std::size_t Index) const {
  return Index < FormControls.size() ? FormControls[Index] : nullptr;
}

void TForm::NotifyAccessible(TAccessibleChange Change) {
  if (NativeWindow) NativeWindow->AccessibleChanged(*this, Change);
}

void TForm::SetActiveControl(TControl* Control) { Input.SetFocused(Control); }

TControl* TForm::FirstInTabOrder() const { return Input.FirstInTabOrder(); }

void TForm::InsertControl(TControl& Control) {
  if (Control.TabOrder() < 0 && Control.CanFocus()) Control.ControlTabOrder = Input.NextTabOrder();
  FormControls.push_back(&Control);
  if (NativeWindow) Control.Repaint();
}

void TForm::RemoveControl(TControl& Control) {
  std::erase(FormControls, &Control);
  Input.Forget(Control);
  if (NativeWindow && !Destroying) RepaintArea(Control.BoundsRect());
}
