// Rectangles, fills, focus rectangles and lines on a canvas, by GDI's pixel rules.
// Every routine clips once (normalise, intersect with the surface, return if empty)
// with 64-bit edges, so any int32 coordinates are safe and the pixel loops need no checks.
#include "Canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "SpanFill.h"
#include "WideInt.h"

// With a solid pen of width w the outer w columns and rows of the normalised box
// take the pen and the brush fills the rest; a clear pen fills columns X1..X2-2
// and rows Y1..Y2-2 with the brush; a 1 x 1 box paints nothing.
void TCanvas::Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
  const TPixelSurface S = Target.RequireSurface();
  const TRect Box = Rect(X1, Y1, X2, Y2).Normalized();
  if (Box.Width() == 1 && Box.Height() == 1) return;
  const bool HasPen = Pen.Style != psClear;
  const bool HasBrush = Brush.Style != bsClear;
  if (!HasPen && !HasBrush) return;

  std::int64_t L = Box.Left, T = Box.Top, R = Box.Right, B = Box.Bottom;
  // A clear pen leaves the last column and row to where the outline would have been.
  const std::int64_t PenWidth = HasPen ? std::max<std::int32_t>(Pen.Width, 1) : 0;
  if (!HasPen) --R, --B;
  const TRect Clip = S.Clip(L, T, R, B);
  if (Clip.IsEmpty()) return;

  const TPixel PenPixel = ColorToPixel(Pen.Color);
  const TPixel BrushPixel = ColorToPixel(Brush.Color);
  const std::int64_t InnerL = std::min(L + PenWidth, R), InnerR = std::max(R - PenWidth, InnerL);
  for (std::int32_t Y = Clip.Top; Y < Clip.Bottom; ++Y) {
    if (Y < T + PenWidth || Y >= B - PenWidth) {
      FillSpan(S, Y, Clip.Left, Clip.Right, PenPixel);
      continue;
    }
    if (HasPen) {
      FillSpan(S, Y, L, InnerL, PenPixel);
      FillSpan(S, Y, InnerR, R, PenPixel);
    }
    if (HasBrush) FillSpan(S, Y, InnerL, InnerR, BrushPixel);
  }
  Target.Damaged(Clip);
}

// Fills columns Left..Right-1 and rows Top..Bottom-1 of the normalised R with the
// brush; a clear brush paints nothing.
void TCanvas::FillRect(const TRect& R) {
  const TPixelSurface S = Target.RequireSurface();
  if (Brush.Style == bsClear) return;
  const TRect N = R.Normalized();
  const TRect Clip = S.Clip(N);
  if (Clip.IsEmpty()) return;
  const TPixel P = ColorToPixel(Brush.Color);
  for (std::int32_t Y = Clip.Top; Y < Clip.Bottom; ++Y) FillSpan(S, Y, Clip.Left, Clip.Right, P);
  Target.Damaged(Clip);
}

// Inverts the pixels with an even X + Y on the edge columns Left and Right-1 and
// edge rows Top and Bottom-1 of the normalised R, each once.
void TCanvas::DrawFocusRect(const TRect& R) {
  const TPixelSurface S = Target.RequireSurface();
  const TRect N = R.Normalized();
  const TRect Clip = S.Clip(N);
  if (Clip.IsEmpty()) return;
  const std::int64_t LastColumn = N.Right - std::int64_t(1), LastRow = N.Bottom - std::int64_t(1);
  for (std::int32_t Y = Clip.Top; Y < Clip.Bottom; ++Y) {
    TPixel* Row = S.Row(Y);
    if (Y == N.Top || Y == LastRow) {
      for (std::int64_t X = Clip.Left + ((std::int64_t(Clip.Left) + Y) & 1); X < Clip.Right; X += 2)
        Row[X] ^= 0x00FFFFFF;
      continue;
    }
    if (Clip.Left == N.Left && ((std::int64_t(N.Left) + Y) & 1) == 0) Row[N.Left] ^= 0x00FFFFFF;
    if (Clip.Right - 1 == LastColumn && LastColumn != N.Left && ((LastColumn + Y) & 1) == 0)
      Row[LastColumn] ^= 0x00FFFFFF;
  }
  Target.Damaged(Clip);
}

// Pixel k (0 <= k < N) of a line N steps long on its major axis lies A * k / N
// steps along its minor axis, rounded to nearest with halves toward the start.
static std::int64_t MinorOffset(std::int64_t K, std::int64_t N, std::int64_t A) {
  return std::int64_t(FloorDiv(TWideInt(2) * K * A + N - 1, TWideInt(2) * N));
}

// The first step k >= 0 whose minor offset is at least Target; N when none is.
static std::int64_t FirstStepReaching(std::int64_t Target, std::int64_t N, std::int64_t A) {
  if (Target <= 0) return 0;
  if (A == 0) return N;
  return std::int64_t(std::min<TWideInt>(N, CeilDiv(TWideInt(2) * N * Target - N + 1, TWideInt(2) * A)));
}

// The offsets d for which Start + Sign * d lies in [0, Size), as [Low, High).
static void OffsetsInside(std::int64_t Start, std::int64_t Sign, std::int64_t Size,
                        std::int64_t& OffsetLow, std::int64_t& OffsetHigh) {
  if (Sign > 0) {
    OffsetLow = -Start;
    OffsetHigh = Size - Start;
  } else {
    OffsetLow = Start - Size + 1;
    OffsetHigh = Start + 1;
  }
}

// Bresenham line from the pen position to (X, Y) without its end pixel, in the pen
// colour and one pixel wide; only the steps on the surface are visited, so a line's
// pixels are the same however far it runs past the surface.
void TCanvas::LineTo(std::int32_t X, std::int32_t Y) {
  const TPixelSurface S = Target.RequireSurface();
  const TPoint From = PenPos;
  PenPos = {X, Y};
  if (Pen.Style == psClear) return;

  const std::int64_t DX = std::int64_t(X) - From.X, DY = std::int64_t(Y) - From.Y;
  const bool XMajor = std::abs(DX) >= std::abs(DY);
  const std::int64_t N = XMajor ? std::abs(DX) : std::abs(DY);
  const std::int64_t A = XMajor ? std::abs(DY) : std::abs(DX);
  if (N == 0) return;
  const std::int64_t MajorStart = XMajor ? From.X : From.Y, MinorStart = XMajor ? From.Y : From.X;
  const std::int64_t MajorSign = (XMajor ? DX : DY) < 0 ? -1 : 1;
  const std::int64_t MinorSign = (XMajor ? DY : DX) < 0 ? -1 : 1;
  const std::int64_t MajorSize = XMajor ? S.Width : S.Height, MinorSize = XMajor ? S.Height : S.Width;

  // Clip: the major axis gives steps directly, the minor axis through the inverse of MinorOffset.
  std::int64_t First, Last;
  OffsetsInside(MajorStart, MajorSign, MajorSize, First, Last);
  First = std::max<std::int64_t>(First, 0);
  Last = std::min(Last, N);
  std::int64_t OffsetLow, OffsetHigh;
  OffsetsInside(MinorStart, MinorSign, MinorSize, OffsetLow, OffsetHigh);
  First = std::max(First, FirstStepReaching(OffsetLow, N, A));
  Last = std::min(Last, FirstStepReaching(OffsetHigh, N, A));
  if (First >= Last) return;

  const TPixel P = ColorToPixel(Pen.Color);
  const TWideInt Start = TWideInt(2) * First * A + N - 1;
  std::int64_t Offset = std::int64_t(Start / (TWideInt(2) * N));
  std::int64_t Error = std::int64_t(Start % (TWideInt(2) * N));
  std::int64_t Major = MajorStart + MajorSign * First;
  for (std::int64_t K = First; K < Last; ++K) {
    const std::int64_t Minor = MinorStart + MinorSign * Offset;
    if (XMajor)
      S.Row(std::int32_t(Minor))[Major] = P;
    else
      S.Row(std::int32_t(Major))[Minor] = P;
    Major += MajorSign;
    Error += 2 * A;
    if (Error >= 2 * N) Error -= 2 * N, ++Offset;
  }

  const std::int64_t MajorA = MajorStart + MajorSign * First, MajorB = Major - MajorSign;
  const std::int64_t MinorA = MinorStart + MinorSign * MinorOffset(First, N, A);
  const std::int64_t MinorB = MinorStart + MinorSign * MinorOffset(Last - 1, N, A);
  const std::int64_t XA = XMajor ? MajorA : MinorA, XB = XMajor ? MajorB : MinorB;
  const std::int64_t YA = XMajor ? MinorA : MajorA, YB = XMajor ? MinorB : MajorB;
  Target.Damaged({std::int32_t(std::min(XA, XB)), std::int32_t(std::min(YA, YB)),
                  std::int32_t(std::max(XA, XB) + 1), std::int32_t(std::max(YA, YB) + 1)});
}
