#include "EllipseRaster.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "SpanFill.h"

// The tracer's state after I x-steps and J y-steps does not depend on their
// order: the error is a^2 * (4J(J+b1+2) + 5b1 + 4) - b^2 * 4(I+1)(a-I-1) for the
// inclusive extents a, b. So the step rules can be evaluated at any point, and
// the tracer can be moved to any point of its path and resumed there. On the
// columns 0..LastMonotone a y-step is allowed from some column rightward in
// each row and an x-step up to some column in each row; in every column both
// change once, going outward: the seeds and jumps rest on these orders.

// Rows of plain stepping in one direction before the tracer jumps instead.
static constexpr std::int64_t RunBeforeJump = 16;
// Windows starting this many row pairs out or more are reached by a seed point.
static constexpr std::int64_t SeedFrom = 32;

template <class TInt>
TEllipseTracer<TInt>::TEllipseTracer(std::int64_t Width, std::int64_t Height,
                                     std::int64_t FirstRow, std::int64_t LastRow) {
  A = Width - 1;
  B = Height - 1;
  B1 = B & 1;
  Middle = (B + 1) / 2;
  LastColumn = A / 2;
  LastMonotone = (A - 2) / 2;
  RowLimit = B / 2 + 1;
  A2 = std::uint64_t(A) * std::uint64_t(A);
  B2 = std::uint64_t(B) * std::uint64_t(B);
  StepY = TInt(8) * TInt(A2);
  StepX = TInt(8) * TInt(B2);

  // Pair J holds rows Middle+J and Middle-B1-J; the pairs meeting the window
  // form one range, as both row sets start at pair 0 when both are met.
  const std::int64_t Top = std::max<std::int64_t>(FirstRow, 0);
  const std::int64_t Bottom = std::min<std::int64_t>(LastRow, Height);
  FirstPair = RowLimit + 1;
  LastPair = -1;
  if (Top < Bottom) {
    const std::int64_t LowFrom = std::max<std::int64_t>(Top - Middle, 0);
    const std::int64_t LowTo = Bottom - 1 - Middle;
    const std::int64_t UpFrom = std::max<std::int64_t>(Middle - B1 - Bottom + 1, 0);
    const std::int64_t UpTo = Middle - B1 - Top;
    if (LowFrom <= LowTo) {
      FirstPair = std::min(FirstPair, LowFrom);
      LastPair = std::max(LastPair, LowTo);
    }
    if (UpFrom <= UpTo) {
      FirstPair = std::min(FirstPair, UpFrom);
      LastPair = std::max(LastPair, UpTo);
    }
  }
  if (FirstPair > LastPair) {
    Done = true;
    return;
  }
  if (FirstPair >= SeedFrom)
    Seed();
  else
    Resume(0, 0);
  Entry = I;
}

template <class TInt>
void TEllipseTracer<TInt>::Resume(std::int64_t NewI, std::int64_t NewJ) {
  using TUnsigned = std::conditional_t<sizeof(TInt) == 8, std::uint64_t, TWideUInt>;
  I = NewI;
  J = NewJ;
  const TWideUInt P = 4 * TWideUInt(J) * TWideUInt(J + B1 + 2) + TWideUInt(5 * B1 + 4);
  const TWideUInt Q = 4 * TWideUInt(I + 1) * TWideUInt(A - I - 1);
  // The true value is small on the path, so arithmetic modulo 2^bits is exact.
  Err = TInt(TUnsigned(TWideUInt(A2) * P - TWideUInt(B2) * Q));
  Dx = TInt(4) * TInt(B2) * TInt(2 * I + 1 - A);
  Dy = TInt(4) * TInt(A2) * TInt(2 * J + B1 + 1);
  XRun = YRun = 0;
}

template <class TInt>
bool TEllipseTracer<TInt>::MayStepY(std::int64_t Col, std::int64_t Row) const {
  const TWideUInt U = 8 * TWideUInt(Row) * TWideUInt(Row + B1 + 1) + TWideUInt(6 * B1 + 4);
  const TWideUInt V = 8 * TWideUInt(Col + 1) * TWideUInt(A - Col - 1);
  return WideProductNotAbove(A2, U, B2, V);
}

template <class TInt>
bool TEllipseTracer<TInt>::MayStepX(std::int64_t Col, std::int64_t Row) const {
  const TWideUInt U = 8 * TWideUInt(Row) * TWideUInt(Row + B1 + 2) + TWideUInt(10 * B1 + 8);
  // Not negative for any column up to LastColumn.
  const TWideUInt V = TWideUInt(8 * TWideInt(Col + 1) * TWideInt(A - Col - 1) + 8 * TWideInt(Col) + 4 -
                          4 * TWideInt(A));
  return WideProductNotAbove(B2, V, A2, U);
}

// The first value in [From, To] at which Holds turns true (To + 1 if it never
// does), for a Holds that is false up to some value and true from there on.
template <class THolds>
static std::int64_t FirstWhere(std::int64_t From, std::int64_t To, THolds Holds) {
  std::int64_t Lo = From, Hi = To + 1;
  while (Lo < Hi) {
    const std::int64_t Mid = Lo + (Hi - Lo) / 2;
    if (Holds(Mid))
      Hi = Mid;
    else
      Lo = Mid + 1;
  }
  return Lo;
}

// The last value in [From, To] at which Holds is still true (From - 1 if it
// never is), for a Holds that is true up to some value and false from there on.
template <class THolds>
static std::int64_t LastWhere(std::int64_t From, std::int64_t To, THolds Holds) {
  return FirstWhere(From, To, [&](std::int64_t V) { return !Holds(V); }) - 1;
}

template <class TInt>
std::int64_t TEllipseTracer<TInt>::FirstColumnStepY(std::int64_t From, std::int64_t To,
                                                    std::int64_t Row) const {
  return FirstWhere(From, To, [&](std::int64_t Col) { return MayStepY(Col, Row); });
}

template <class TInt>
std::int64_t TEllipseTracer<TInt>::LastColumnStepX(std::int64_t From, std::int64_t To,
                                                   std::int64_t Row) const {
  return LastWhere(From, To, [&](std::int64_t Col) { return MayStepX(Col, Row); });
}

template <class TInt>
std::int64_t TEllipseTracer<TInt>::FirstRowStepX(std::int64_t Col, std::int64_t From,
                                                 std::int64_t To) const {
  return FirstWhere(From, To, [&](std::int64_t Row) { return MayStepX(Col, Row); });
}

template <class TInt>
std::int64_t TEllipseTracer<TInt>::LastRowStepY(std::int64_t Col, std::int64_t From,
                                                std::int64_t To) const {
  return LastWhere(From, To, [&](std::int64_t Row) { return MayStepY(Col, Row); });
}

// An upper bound of the row at which the path leaves column Col; it is exact
// when it equals the lower bound, the first row allowing an x-step.
template <class TInt>
std::int64_t TEllipseTracer<TInt>::ColumnExitBound(std::int64_t Col) const {
  const std::int64_t Lower = FirstRowStepX(Col, 0, RowLimit);
  if (Col == 0) return Lower;
  return std::max(Lower, LastRowStepY(Col - 1, 0, RowLimit) + 1);
}

// Moves the tracer to a point of its path shortly before row pair FirstPair.
// The path leaves row R at a column between the first one allowing a y-step in
// R and one past the last allowing an x-step in R-1 (or that first one, if
// greater); where the two meet, that is the exact exit. Columns likewise, with
// the roles of the rules swapped. Near the middle rows the row bound is tight,
// near the top and bottom the column bound.
template <class TInt>
void TEllipseTracer<TInt>::Seed() {
  const std::int64_t K = FirstPair;
  const std::int64_t M = LastMonotone;
  for (std::int64_t R = K - 1; R >= std::max<std::int64_t>(1, K - 8); --R) {
    const std::int64_t Low = FirstColumnStepY(0, M, R);
    if (Low > M) continue;
    if (std::max(Low, LastColumnStepX(0, M, R - 1) + 1) == Low) {
      Resume(Low, R);
      return;
    }
  }
  if (ColumnExitBound(0) > K - 1) {  // still in the first column
    Resume(0, K - 1);
    return;
  }
  std::int64_t Lo = 0, Hi = M;
  while (Lo < Hi) {
    const std::int64_t Mid = Hi - (Hi - Lo) / 2;
    if (ColumnExitBound(Mid) <= K - 1)
      Lo = Mid;
    else
      Hi = Mid - 1;
  }
  for (std::int64_t C = Lo; C >= std::max<std::int64_t>(0, Lo - 8); --C) {
    const std::int64_t Exit = FirstRowStepX(C, 0, RowLimit);
    if (ColumnExitBound(C) == Exit) {
      Resume(C, Exit);
      return;
    }
  }
  Resume(0, 0);
}

// Within a long run of x-steps: to the column where the y-step comes.
template <class TInt>
void TEllipseTracer<TInt>::JumpAlongRow() {
  XRun = 0;
  if (I >= LastMonotone) return;
  const std::int64_t To = std::min(FirstColumnStepY(I, LastMonotone, J), LastMonotone);
  if (To > I) Resume(To, J);
}

// Within a long run of y-steps before the window: to the row where the x-step
// comes, or to the window.
template <class TInt>
void TEllipseTracer<TInt>::JumpAlongColumn() {
  YRun = 0;
  const std::int64_t To = std::min(FirstRowStepX(I, J, RowLimit), FirstPair);
  if (I > LastMonotone && LastRowStepY(I, J, RowLimit) < To - 1) {
    Done = true;  // the trace stops in this column before the window
    return;
  }
  if (To > J) {
    Resume(I, To);
    Entry = I;
  }
}

template <class TInt>
TEllipseRowPair TEllipseTracer<TInt>::Pair(std::int64_t Row, std::int64_t Exit) const {
  return {Middle + Row, Middle - B1 - Row, Entry, Exit};
}

template <class TInt>
bool TEllipseTracer<TInt>::Next(TEllipseRowPair& Rows) {
  while (!Done) {
    if (J > LastPair) break;
    const TInt E2 = Err + Err;
    const bool Y = E2 <= Dy;
    const bool X = E2 >= Dx;
    if (!Y && !X) {  // neither step is allowed: the outline ends here
      Done = true;
      if (J < FirstPair) break;
      Rows = Pair(J, I);
      return true;
    }
    const bool Emit = Y && J >= FirstPair;
    if (Emit) Rows = Pair(J, I);
    if (Y) {
      ++J;
      Dy += StepY;
      Err += Dy;
    }
    if (X) {
      ++I;
      Dx += StepX;
      Err += Dx;
    }
    if (2 * I > A) {
      Done = true;
      if (!Y && J >= FirstPair) {
        Rows = Pair(J, I - 1);
        return true;
      }
      return Emit;
    }
    if (Y) Entry = I;
    XRun = Y ? 0 : XRun + 1;
    YRun = X ? 0 : YRun + 1;
    if (XRun >= RunBeforeJump)
      JumpAlongRow();
    else if (YRun >= RunBeforeJump && J < FirstPair)
      JumpAlongColumn();
    if (Emit) return true;
  }
  Done = true;
  return false;
}

template class TEllipseTracer<std::int64_t>;
template class TEllipseTracer<TWideInt>;

// Paints one traced row, clipped: the pen on Outer..Inner and its mirror, the
// brush between (Inner may be past the middle, leaving no inside).
struct TEllipseRowPainter {
  const TPixelSurface& S;
  const TEllipseStyle& Style;
  std::int64_t Left, Top, Width, FirstRow, LastRow;

  void Row(std::int64_t Y, std::int64_t L, std::int64_t R, std::int64_t FL,
                        std::int64_t FR) const {
    if (Y < FirstRow || Y >= LastRow) return;
    Y += Top;
    if (!Style.PenSolid) {
      FillSpan(S, Y, L, R, Style.Brush);
      return;
    }
    FL = std::clamp(FL, L, R);
    FR = std::clamp(FR, FL, R);
    if (FL >= FR) {
      FillSpan(S, Y, L, R, Style.Pen);
      return;
    }
    FillSpan(S, Y, L, FL, Style.Pen);
    if (Style.BrushSolid) FillSpan(S, Y, FL, FR, Style.Brush);
    FillSpan(S, Y, FR, R, Style.Pen);
  }

  // Inside given in absolute columns FL..FR-1.
  void Pair(const TEllipseRowPair& P, std::int64_t FL, std::int64_t FR) const {
    const std::int64_t L = Left + P.Outer, R = Left + Width - P.Outer;
    Row(P.Lower, L, R, FL, FR);
    if (P.Upper != P.Lower) Row(P.Upper, L, R, FL, FR);
  }
  void Pair(const TEllipseRowPair& P) const {
    Pair(P, Left + P.Inner + 1, Left + Width - 1 - P.Inner);
  }
};

// Paints the outline's rows inside Painter's window: a wide pen covers each
// span minus the inside of the box inset by PenWidth-1.
template <class TInt>
static void TraceAndPaint(const TEllipseRowPainter& Painter, std::int64_t Height,
                                       std::int32_t PenWidth) {
  TEllipseTracer<TInt> Outline(Painter.Width, Height, Painter.FirstRow, Painter.LastRow);
  TEllipseRowPair P;
  if (!Painter.Style.PenSolid || PenWidth <= 1) {
    while (Outline.Next(P)) Painter.Pair(P);
    return;
  }
  // The inset box has the same middle rows, so both trace the same pairs in step.
  const std::int64_t Inset = PenWidth - 1;
  const std::int64_t InnerWidth = Painter.Width - 2 * Inset, InnerHeight = Height - 2 * Inset;
  std::optional<TEllipseTracer<TInt>> Inside;
  if (InnerWidth >= 3 && InnerHeight >= 3)
    Inside.emplace(InnerWidth, InnerHeight, Painter.FirstRow - Inset, Painter.LastRow - Inset);
  TEllipseRowPair Q;
  bool HaveQ = Inside && Inside->Next(Q);
  while (Outline.Next(P)) {
    while (HaveQ && Q.Lower + Inset < P.Lower) HaveQ = Inside->Next(Q);
    const std::int64_t L = Painter.Left + Inset;
    if (HaveQ && Q.Lower + Inset == P.Lower)
      Painter.Pair(P, L + Q.Inner + 1, L + InnerWidth - 1 - Q.Inner);
    else
      Painter.Pair(P, L, L);  // no inside: all pen
  }
}

TRect PaintEllipse(const TPixelSurface& S, const TRect& Box, const TEllipseStyle& Style) {
  const TRect Clip = S.Clip(Box);
  if (Clip.IsEmpty() || (!Style.PenSolid && !Style.BrushSolid)) return {};
  const std::int64_t Width = Box.Width(), Height = Box.Height();
  if (Width <= 2 || Height <= 2) {
    TRect Area = Clip;
    TPixel P = Style.Pen;
    if (!Style.PenSolid) {
      Area = S.Clip(Box.Left, Box.Top, Box.Right - std::int64_t(1), Box.Bottom - std::int64_t(1));
      P = Style.Brush;
    } else if (Width == 1 && Height == 1) {
      return {};
    }
    for (std::int32_t Y = Area.Top; Y < Area.Bottom; ++Y) FillSpan(S, Y, Area.Left, Area.Right, P);
    return Area;
  }
  const TEllipseRowPainter Painter{S,
                                   Style,
                                   Box.Left,
                                   Box.Top,
                                   Width,
                                   std::int64_t(Clip.Top) - Box.Top,
                                   std::int64_t(Clip.Bottom) - Box.Top};
  if (EllipseFitsInt64(Width, Height))
    TraceAndPaint<std::int64_t>(Painter, Height, Style.PenWidth);
  else
    TraceAndPaint<TWideInt>(Painter, Height, Style.PenWidth);
  return Clip;
}
