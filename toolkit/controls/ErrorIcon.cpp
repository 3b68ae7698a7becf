// Painting the error icon at any size.
#include "ErrorIcon.h"

#include <algorithm>

static constexpr TColor IconRed = RGBToColor(0xE8, 0x11, 0x23);

void TErrorIcon::Paint() {
  TCanvas& C = Canvas();
  C.Pen.Style = psClear;
  C.Brush.Style = bsSolid;
  C.Brush.Color = IconRed;
  C.Ellipse(0, 0, Width() + 1, Height() + 1);  // a clear pen leaves the last column and row
  // The cross spans the middle 40% of the disc, three pixels thick.
  const std::int32_t Size = std::min(Width(), Height());
  const std::int32_t A = Size * 3 / 10, B = Size - Size * 3 / 10;
  C.Pen.Style = psSolid;
  C.Pen.Width = 1;
  C.Pen.Color = clWhite;
  for (std::int32_t D = -1; D <= 1; ++D) {
    C.MoveTo(A + D, A);
    C.LineTo(B + D, B);
    C.MoveTo(B - 1 + D, A);
    C.LineTo(A - 1 + D, B);
  }
}
