// The push button's press logic and its flat look.
#include "Button.h"

#include "PropertyList.h"
#include "toolkit/graphics/FontEngine.h"

// Turns the mouse, key and focus input the form routes here into a pushed look and at most one
// click per press. The handlers only set and clear the held flags, Pushed derives the look from
// them, and Paint draws from that state, so each handler changes its flags before it repaints. On
// a release the click comes last, so OnClick finds the button already up.
TButton::TButton(TComponent* Owner) : TControl(Owner) {}

void TButton::SetCaption(const std::string& Value) {
  if (Value == ButtonCaption) return;
  ButtonCaption = Value;
  Repaint();
  NotifyAccessible(TAccessibleChange::Name);
}

void TButton::DoAccessibleAction(std::size_t Index) {
  if (Index == 0) Click();
}

void TButton::Click() {
  if (!OnClick) return;
  const TNotifyEvent Run = OnClick;  // the handler may assign OnClick
  Run(this);
}

void TButton::MouseDown(TMouseButton Button, std::int32_t, std::int32_t) {
  if (Button != TMouseButton::Left) return;
  MouseHeld = MouseInside = true;
  Repaint();
}

// With Width 80, dragging to X = 90 clears MouseInside and the button looks released, but
// MouseHeld stays, so coming back to X = 40 pushes it again. Moves that do not cross the edge
// repaint nothing.
void TButton::MouseMove(std::int32_t X, std::int32_t Y) {
  if (!MouseHeld) return;
  const bool Inside = TRect{0, 0, Width(), Height()}.Contains(X, Y);
  if (Inside == MouseInside) return;
  MouseInside = Inside;
  Repaint();
}

void TButton::MouseUp(TMouseButton Button, std::int32_t X, std::int32_t Y) {
  if (Button != TMouseButton::Left || !MouseHeld) return;
  MouseHeld = false;
  MouseInside = false;
  Repaint();
  // The release point is tested itself, as MouseInside is cleared by now.
  if (TRect{0, 0, Width(), Height()}.Contains(X, Y)) Click();
}

void TButton::MouseEnter() {
  IsHot = true;
  Repaint();
}

void TButton::MouseLeave() {
  IsHot = false;
  Repaint();
}

bool TButton::KeyDown(TKey Key) {
  if (Key == TKey::Space) {
    if (!SpaceHeld) {
      SpaceHeld = true;
      Repaint();
    }
    return true;
  }
  if (Key == TKey::Return) {
    // A held key sends repeated key downs; the flag lets only the first one click, and the repeats
    // still count as used.
    if (!ReturnHeld) {
      ReturnHeld = true;
      Click();
    }
    return true;
  }
  return false;
}

bool TButton::KeyUp(TKey Key) {
  if (Key == TKey::Space) {
    // A Space pressed elsewhere, or dropped by CancelMode or a focus change, must not click on its
    // release.
    if (!SpaceHeld) return false;
    SpaceHeld = false;
    Repaint();
    Click();
    return true;
  }
  if (Key == TKey::Return) {
    ReturnHeld = false;
    return true;
  }
  return false;
}

void TButton::FocusChanged(bool Focused) {
  if (!Focused) SpaceHeld = ReturnHeld = false;
  Repaint();
}

void TButton::CancelMode() {
  // Read before the flags go: a held Return alone never shows as pushed and needs no repaint.
  const bool WasPushed = Pushed();
  MouseHeld = MouseInside = SpaceHeld = ReturnHeld = false;
  if (WasPushed) Repaint();
}

// Face and border of the flat look: normal, hot, pushed; a focused button
// takes the accent border and a dotted focus rectangle inside.
static constexpr TColor FaceNormal = RGBToColor(0xE1, 0xE1, 0xE1);
static constexpr TColor FaceHot = RGBToColor(0xE5, 0xF1, 0xFB);
static constexpr TColor FacePushed = RGBToColor(0xCC, 0xE4, 0xF7);
static constexpr TColor BorderNormal = RGBToColor(0xAD, 0xAD, 0xAD);
static constexpr TColor BorderAccent = RGBToColor(0x00, 0x78, 0xD7);
static constexpr TColor BorderPushed = RGBToColor(0x00, 0x54, 0x99);

void TButton::Paint() {
  TCanvas& C = Canvas();
  const bool IsFocused = Focused();
  C.Pen.Style = psSolid;
  C.Pen.Width = 1;
  C.Brush.Style = bsSolid;
  // Pushed wins over hot and focused; focus alone changes the border but not the face.
  C.Pen.Color = Pushed() ? BorderPushed : (IsHot || IsFocused) ? BorderAccent : BorderNormal;
  C.Brush.Color = Pushed() ? FacePushed : IsHot ? FaceHot : FaceNormal;
  C.Rectangle(0, 0, Width(), Height());
  // The inset takes 3 pixels from each side, so a width of 7 leaves 1 and a width of 6 leaves
  // nothing to draw.
  if (IsFocused && Width() > 6 && Height() > 6) C.DrawFocusRect({3, 3, Width() - 3, Height() - 3});
  C.Font.Color = clBlack;
  const TSize Extent = C.TextExtent(ButtonCaption);
  // A caption wider than the button starts left of it: Width 40 and text 60 give -10.
  C.TextAt((Width() - Extent.Width) / 2, (Height() - Extent.Height) / 2, ButtonCaption);
}

void TButton::PrepareGlyphs() { ::PrepareGlyphs(TFont{}, ButtonCaption); }

void TButton::DefineProperties(TPropertyList& List) {
  TControl::DefineProperties(List);
  List.String("Caption", [this](const std::string& V) { SetCaption(V); });
  List.Integer("TabOrder", [this](std::int32_t V) { SetTabOrder(V); });
  List.Event("OnClick", [this](TNotifyEvent V) { OnClick = std::move(V); });
}
