#pragma once
// The canvas target of a control: a view of the parent window's framebuffer
// clipped to the control's bounds, re-derived for every drawing because the
// framebuffer moves when the window is resized.

#include "toolkit/graphics/Canvas.h"

class TControl;

class TControlCanvasTarget final : public TCanvasTarget {
 public:
  explicit TControlCanvasTarget(TControl& Control) : Control(Control) {}
  // The control's pixels, origin at its top-left corner. A control whose left
  // or top edge lies outside the client area has no pixels to draw on.
  const TPixelSurface& RequireSurface() override;
  // Adds Area, moved into client coordinates, to the parent's damage.
  void Damaged(const TRect& Area) override;
  // The parent's tally, the control's corner as the origin.
  TPixelWrites* Writes() override;
  TPoint WritesOrigin() override;

 private:
  TControl& Control;
  TPixelSurface View;
};
