// Bounds, parent, focus and canvas of a control.
#include "Control.h"

#include <algorithm>
#include <limits>
#include <string>

#include "ControlCanvas.h"
#include "Form.h"
#include "PropertyList.h"
#include "toolkit/base/Exceptions.h"

// Keeps a control's bounds and its link to the parent form, and passes focus, repainting and
// accessibility changes on to that form. Without a parent window, changes to the bounds are stored
// and nothing is drawn. The canvas is made on first use and then kept.
TControl::TControl(TComponent* Owner) : TComponent(Owner) {}

// The derived part is already gone here, so virtual calls the form makes while letting go reach
// TControl's own versions.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TForm* Form) {
  if (Form == ParentForm) return;
  if (TForm* Old = ParentForm) {
    Old->RemoveControl(*this);
    ParentForm = nullptr;
    // Told only after the link is cut, so that the old form's children no longer include this
    // control.
    Old->NotifyAccessible(TAccessibleChange::Children);
  }
  ParentForm = Form;
  if (ParentForm) {
    ParentForm->InsertControl(*this);
    ParentForm->NotifyAccessible(TAccessibleChange::Children);
  }
}

TAccessibleStates TControl::AccessibleStates() const {
  TAccessibleStates S = asEnabled | asVisible;
  if (ParentForm && ParentForm->Visible()) S |= asShowing;
  if (CanFocus()) S |= asFocusable;
  // Focused is true only with a parent, which makes the dereference after it valid.
  if (Focused() && ParentForm->Active()) S |= asFocused;
  return S;
}

TAccessible* TControl::AccessibleParent() const { return ParentForm; }

void TControl::NotifyAccessible(TAccessibleChange Change) {
  if (ParentForm && ParentForm->Window()) ParentForm->Window()->AccessibleChanged(*this, Change);
}

static std::int32_t FarEdge(std::int32_t Start, std::int32_t Extent) {
  // Added in 64 bits, as the sum may pass the int32 range: 2147483000 + 1000 gives 2147483647
  // instead of wrapping.
  return std::int32_t(std::min<std::int64_t>(std::int64_t(Start) + Extent,
                                             std::numeric_limits<std::int32_t>::max()));
}

TRect TControl::BoundsRect() const {
  return {ControlLeft, ControlTop, FarEdge(ControlLeft, ControlWidth), FarEdge(ControlTop, ControlHeight)};
}

void TControl::SetBounds(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height) {
  if (Width < 0 || Height < 0)
    throw EInvalidOperation("Invalid size " + std::to_string(Width) + " x " + std::to_string(Height) +
                            " for control '" + Name() + "'");
  if (Left == ControlLeft && Top == ControlTop && Width == ControlWidth && Height == ControlHeight)
    return;
  // Taken before the fields change, so that the repaint also covers the area the control leaves.
  const TRect Old = BoundsRect();
  ControlLeft = Left;
  ControlTop = Top;
  ControlWidth = Width;
  ControlHeight = Height;
  if (ParentForm && ParentForm->Window()) ParentForm->RepaintArea(UnionRect(Old, BoundsRect()));
  NotifyAccessible(TAccessibleChange::Bounds);
}

TCanvas& TControl::Canvas() {
  if (!ControlCanvas) {
    // The canvas refers to the target, so the target is made first.
    Target = std::make_unique<TControlCanvasTarget>(*this);
    ControlCanvas = std::make_unique<TCanvas>(*Target);
  }
  return *ControlCanvas;
}

void TControl::SetTabOrder(std::int32_t Value) {
  if (Value < 0) throw EInvalidOperation("Invalid tab order " + std::to_string(Value));
  ControlTabOrder = Value;
}

bool TControl::Focused() const { return ParentForm && ParentForm->ActiveControl() == this; }

void TControl::SetFocus() {
  if (!ParentForm) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  ParentForm->SetActiveControl(this);
}

void TControl::Repaint() {
  if (ParentForm && ParentForm->Window()) Paint();
}

void TControl::DefineProperties(TPropertyList& List) {
  TComponent::DefineProperties(List);
  // Each setter passes the other three bounds unchanged through SetBounds, so a layout may give
  // them in any order, and a negative size throws.
  List.Integer("Left", [this](std::int32_t V) { SetLeft(V); });
  List.Integer("Top", [this](std::int32_t V) { SetTop(V); });
  List.Integer("Width", [this](std::int32_t V) { SetWidth(V); });
  List.Integer("Height", [this](std::int32_t V) { SetHeight(V); });
}
