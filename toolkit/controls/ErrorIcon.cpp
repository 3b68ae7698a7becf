// Painting the error icon at any size.
#include "ErrorIcon.h"

#include <algorithm>
#include <cstdint>

static constexpr TColor IconRed = RGBToColor(0xE8, 0x11, 0x23);

void TErrorIcon::Paint() {
  TCanvas& C = Canvas();
  const std::int64_t Size = std::min(Width(), Height());
  const auto At = [](std::int64_t V) { return std::int32_t(std::min<std::int64_t>(V, INT32_MAX)); };
  C.Pen.Style = psClear;
  C.Brush.Style = bsSolid;
  C.Brush.Color = IconRed;
  C.Ellipse(0, 0, At(Size + 1), At(Size + 1));  // a clear pen leaves the last column and row
  // The cross spans the middle 40% of the disc, three pixels thick.
  const std::int64_t A = Size * 3 / 10, B = Size - A;
  C.Pen.Style = psSolid;
  C.Pen.Width = 1;
  C.Pen.Color = clWhite;
  for (std::int64_t D = -1; D <= 1; ++D) {
    C.MoveTo(At(A + D), At(A));
    C.LineTo(At(B + D), At(B));
    C.MoveTo(At(B - 1 + D), At(A));
    C.LineTo(At(A - 1 + D), At(B));
  }
}
