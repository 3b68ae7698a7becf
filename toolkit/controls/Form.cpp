// The form: window creation, painting of lost areas, input routing, focus and
// presenting.
#include "Form.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>
#include <string>

#include "Application.h"
#include "PropertyList.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/graphics/FontEngine.h"

// The form's own canvas: the whole framebuffer.
class TFormCanvasTarget final : public TCanvasTarget {
 public:
  explicit TFormCanvasTarget(TForm& Form) : Form(Form) {}
  const TPixelSurface& RequireSurface() override {
    Form.HandleNeeded();
    View = Form.Window()->Framebuffer();
    return View;
  }
  void Damaged(const TRect& Area) override { Form.AddDamage(Area); }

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
  // The controls' face is found before the window's pixels exist, so that the
  // font configuration, held only while a font is looked up, never shares the
  // memory peak with the framebuffer. The framebuffer's address space (its
  // pixels and a converted copy at most) is held meanwhile, mapped but never
  // usable, so never resident: short of it, start-up then still fails at the
  // framebuffer with the out-of-memory line, not inside fontconfig, which may
  // rewrite its caches empty. Without that room, or a face, the first drawing looks.
  const std::size_t Room = std::max<std::size_t>(2 * std::size_t(FormWidth) * std::size_t(FormHeight) * sizeof(TPixel), 1);
  void* Held = mmap(nullptr, Room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (Held != MAP_FAILED) {
    PrepareFontFace(TFont{});
    munmap(Held, Room);
  }
  NativeWindow = Application->WidgetSet().NewWindow(P, *this);
  RepaintArea({0, 0, FormWidth, FormHeight});
}

void TForm::Show() {
  HandleNeeded();
  if (IsShown) return;
  NativeWindow->Show();
  IsShown = true;
  if (!Active) SetActiveControl(FirstInTabOrder());
  AddDamage({0, 0, FormWidth, FormHeight});
  PresentDamage();
  if (OnShow) OnShow(this);
}

void TForm::Hide() {
  CancelMode();
  Hot = Capture = nullptr;
  NativeWindow.reset();
  IsShown = false;
  Damage = {};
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

void TForm::AddDamage(const TRect& Area) { Damage = UnionRect(Damage, Area); }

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
      return;
    case TKind::FocusLost:
      CancelMode();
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
    default:
      MouseEvent(Event);
      return;
  }
}

// The controls keep their bounds; the part of the client area the window
// gained has no pixels yet and gets the form's colour and the controls there.
void TForm::Resized(std::int32_t NewWidth, std::int32_t NewHeight) {
  const std::int32_t OldWidth = FormWidth, OldHeight = FormHeight;
  FormWidth = std::max(NewWidth, 0);
  FormHeight = std::max(NewHeight, 0);
  if (FormWidth > OldWidth) RepaintArea({OldWidth, 0, FormWidth, FormHeight});
  if (FormHeight > OldHeight) RepaintArea({0, OldHeight, std::min(OldWidth, FormWidth), FormHeight});
}

// A client coordinate relative to a control's edge, clamped to the int32 range
// (the pointer may be anywhere while a control holds the mouse).
static std::int32_t Local(std::int32_t Client, std::int32_t Edge) {
  return std::int32_t(std::clamp<std::int64_t>(std::int64_t(Client) - Edge, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

TControl* TForm::ControlAt(std::int32_t X, std::int32_t Y) const {
  for (auto It = FormControls.rbegin(); It != FormControls.rend(); ++It)
    if ((*It)->BoundsRect().Contains(X, Y)) return *It;
  return nullptr;
}

void TForm::SetHot(TControl* Control) {
  if (Control == Hot) return;
  TControl* Old = Hot;
  Hot = Control;
  if (Old) Old->MouseLeave();
  if (Hot) Hot->MouseEnter();
}

void TForm::MouseEvent(const TWindowEvent& E) {
  using TKind = TWindowEvent::TKind;
  if (E.Kind == TKind::MouseLeave) {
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
    if (Target->CanFocus()) SetActiveControl(Target);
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
    if (!Capture || E.Button != CaptureButton) return;
    TControl* Target = Capture;
    Capture = nullptr;
    SetHot(ControlAt(E.X, E.Y));
    Target->MouseUp(E.Button, Local(E.X, Target->Left()), Local(E.Y, Target->Top()));
  }
}

// Tab moves the focus on; the arrows move it on (Right) or back (Left) when
// neither the focused control nor the form used them.
void TForm::KeyEvent(const TWindowEvent& E) {
  if (E.Kind == TWindowEvent::TKind::KeyDown) {
    if (E.Key == TKey::Tab) {
      MoveFocus(1);
      return;
    }
    if (Active && Active->KeyDown(E.Key)) return;
    if (DialogKey(E.Key)) return;
    if (E.Key == TKey::Right) MoveFocus(1);
    if (E.Key == TKey::Left) MoveFocus(-1);
    return;
  }
  if (Active) Active->KeyUp(E.Key);
}

void TForm::CancelMode() {
  if (Active) Active->CancelMode();
  if (Capture) Capture->CancelMode();
  Capture = nullptr;
}

// Equal tab orders keep the order the controls joined the form.
static std::vector<TControl*> InTabOrder(const std::vector<TControl*>& Controls) {
  std::vector<std::pair<std::int32_t, std::size_t>> Keys;
  for (std::size_t I = 0; I < Controls.size(); ++I)
    if (Controls[I]->CanFocus()) Keys.emplace_back(Controls[I]->TabOrder(), I);
  std::sort(Keys.begin(), Keys.end());
  std::vector<TControl*> Focusable;
  for (const auto& Key : Keys) Focusable.push_back(Controls[Key.second]);
  return Focusable;
}

TControl* TForm::FirstInTabOrder() const {
  const std::vector<TControl*> Order = InTabOrder(FormControls);
  return Order.empty() ? nullptr : Order.front();
}

// From the focused control Step places along the tab order, round at either
// end; with none focused, forward goes to the first and back to the last.
void TForm::MoveFocus(int Step) {
  const std::vector<TControl*> Order = InTabOrder(FormControls);
  if (Order.empty()) return;
  const std::ptrdiff_t Count = std::ptrdiff_t(Order.size());
  const std::ptrdiff_t At = std::find(Order.begin(), Order.end(), Active) - Order.begin();
  const std::ptrdiff_t From = At == Count ? (Step > 0 ? -1 : 0) : At;
  SetActiveControl(Order[std::size_t(((From + Step) % Count + Count) % Count)]);
}

void TForm::SetActiveControl(TControl* Control) {
  if (Control == Active) return;
  if (Control && (Control->Parent() != this || !Control->CanFocus()))
    throw EInvalidOperation("Cannot focus control '" + Control->Name() + "'");
  TControl* Old = Active;
  Active = Control;
  if (Old) Old->FocusChanged(false);
  if (Active) Active->FocusChanged(true);
}

void TForm::InsertControl(TControl& Control) {
  if (Control.TabOrder() < 0 && Control.CanFocus())
    Control.ControlTabOrder = std::int32_t(InTabOrder(FormControls).size());
  FormControls.push_back(&Control);
  if (NativeWindow) Control.Repaint();
}

void TForm::RemoveControl(TControl& Control) {
  std::erase(FormControls, &Control);
  if (Active == &Control) Active = nullptr;
  if (Hot == &Control) Hot = nullptr;
  if (Capture == &Control) Capture = nullptr;
  if (NativeWindow && !Destroying) RepaintArea(Control.BoundsRect());
}
