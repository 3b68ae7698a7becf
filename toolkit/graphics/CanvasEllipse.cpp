#include "Canvas.h"

#include <algorithm>

#include "EllipseRaster.h"

// Paints the GDI ellipse of the normalised box with Pen and Brush, clipped to the
// surface, and reports the clipped box as damage when anything was painted.
void TCanvas::Ellipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
  const TPixelSurface& S = Surface();
  TEllipseStyle Style;
  Style.PenSolid = Pen.Style == psSolid;
  Style.Pen = ColorToPixel(Pen.Color);
  Style.PenWidth = std::max<std::int32_t>(Pen.Width, 1);  // width 0 draws one pixel wide
  Style.BrushSolid = Brush.Style == bsSolid;
  Style.Brush = ColorToPixel(Brush.Color);
  const TRect Damage = PaintEllipse(S, Rect(X1, Y1, X2, Y2).Normalized(), Style);
  if (!Damage.IsEmpty()) GetTarget().Damaged(Damage);
}
