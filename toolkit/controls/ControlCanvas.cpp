// A control's drawing surface inside its parent window's framebuffer.
#include "ControlCanvas.h"

#include "Control.h"
#include "Form.h"
#include "toolkit/base/Exceptions.h"

// Drawing on a control lands directly in the parent window's pixels: RequireSurface makes the
// window exist and cuts out the control's part, while Damaged and WritesOrigin shift control
// coordinates by Left and Top into the client area's.
const TPixelSurface& TControlCanvasTarget::RequireSurface() {
  TForm* Form = Control.Parent();
  if (!Form) throw EInvalidOperation("Control '" + Control.Name() + "' has no parent window");
  Form->HandleNeeded();
  Control.RequireContext();
  const TRect Bounds = Control.BoundsRect();
  const TPixelSurface& Frame = Form->Window()->Framebuffer();
  // Sub is reached only with a non-negative Left and Top; otherwise an empty surface stands in.
  View = Bounds.Left < 0 || Bounds.Top < 0 ? TPixelSurface{} : Frame.Sub(Bounds);
  Form->Writes().Touched();
  return View;
}

void TControlCanvasTarget::Damaged(const TRect& Area) {
  if (TForm* Form = Control.Parent())
    Form->AddDamage({Area.Left + Control.Left(), Area.Top + Control.Top(),
                     Area.Right + Control.Left(), Area.Bottom + Control.Top()});
}

TPixelWrites* TControlCanvasTarget::Writes() {
  TForm* Form = Control.Parent();
  return Form ? &Form->Writes() : nullptr;
}

TPoint TControlCanvasTarget::WritesOrigin() { return {Control.Left(), Control.Top()}; }
