#pragma once
// The outline of GDI's Ellipse traced row pair by row pair, and its painting.
//
// The outline is an integer midpoint tracer in the error-term form of Zingl's
// rectangle-bounded ellipse, run on the inclusive box (0,0)-(W-1,H-1): it starts
// at the middle row(s) on the left and right edges and walks outward in y and
// inward in x, both steps decided on the same doubled error of the current
// step. Each row pair is complete when the tracer leaves it, so rows are painted
// as they are finished, without buffers.

#include <cstdint>

#include "PixelSurface.h"
#include "WideInt.h"  // exact intermediate values for boxes too large for 64-bit error terms

// One finished row pair, in columns and rows relative to the box's top-left
// corner. Both rows paint columns Outer..Width-1-Outer; the outline's innermost
// left pixel is Inner, so the inside (the brush's part) is Inner+1..Width-2-Inner.
struct TEllipseRowPair {
  std::int64_t Lower = 0;  // the row at or below the middle
  std::int64_t Upper = 0;  // its mirror above; equals Lower for the middle row of an odd height
  std::int64_t Outer = 0;
  std::int64_t Inner = 0;
  friend bool operator==(const TEllipseRowPair&, const TEllipseRowPair&) = default;
};

// True when a Width x Height box can be traced with 64-bit error terms.
constexpr bool EllipseFitsInt64(std::int64_t Width, std::int64_t Height) {
  return Width <= (std::int64_t(1) << 16) && Height <= (std::int64_t(1) << 16);
}

// Delivers, middle rows first, the row pairs of the outline of a box of at least
// 3 x 3 (and at most 2^32 - 1 per side) that hold a row of FirstRow..LastRow-1;
// pairs before the window are fast-forwarded exactly, pairs after it are never
// traced. TInt is std::int64_t (only where EllipseFitsInt64) or TWideInt.
template <class TInt>
class TEllipseTracer {
 public:
  TEllipseTracer(std::int64_t Width, std::int64_t Height, std::int64_t FirstRow,
                              std::int64_t LastRow);
  // The next row pair, or false once the outline or the window is done.
  bool Next(TEllipseRowPair& Rows);

 private:
  // The error of the step at column I, row pair J of the trace, from scratch.
  void Resume(std::int64_t I, std::int64_t J);
  TEllipseRowPair Pair(std::int64_t J, std::int64_t Exit) const;
  void Seed();
  void JumpAlongRow();
  void JumpAlongColumn();

  // Step rule at an arbitrary point, evaluated exactly without the tracer's state.
  bool MayStepY(std::int64_t I, std::int64_t J) const;
  bool MayStepX(std::int64_t I, std::int64_t J) const;
  std::int64_t FirstColumnStepY(std::int64_t From, std::int64_t To, std::int64_t J) const;
  std::int64_t LastColumnStepX(std::int64_t From, std::int64_t To, std::int64_t J) const;
  std::int64_t FirstRowStepX(std::int64_t I, std::int64_t From, std::int64_t To) const;
  std::int64_t LastRowStepY(std::int64_t I, std::int64_t From, std::int64_t To) const;
  std::int64_t ColumnExitBound(std::int64_t I) const;

  std::int64_t A = 0, B = 0, B1 = 0;  // inclusive box extents W-1, H-1; H's parity
  std::int64_t Middle = 0;            // box row of row pair 0's lower row
  std::int64_t LastColumn = 0;        // the tracer ends once past it
  std::int64_t LastMonotone = 0;      // columns up to here order the step rules
  std::int64_t RowLimit = 0;          // no row pair beyond this one is ever reached
  std::int64_t FirstPair = 0, LastPair = -1;
  std::uint64_t A2 = 0, B2 = 0;
  std::int64_t I = 0, J = 0, Entry = 0;
  TInt Err = 0, Dx = 0, Dy = 0, StepY = 0, StepX = 0;
  std::int64_t XRun = 0, YRun = 0;
  bool Done = false;
};

extern template class TEllipseTracer<std::int64_t>;
extern template class TEllipseTracer<TWideInt>;

// How an ellipse is painted; pixels are surface words.
struct TEllipseStyle {
  bool PenSolid = true;
  TPixel Pen = 0;
  std::int32_t PenWidth = 1;
  bool BrushSolid = true;
  TPixel Brush = 0;
};

// GDI Ellipse in Box (normalised) on S, clipped to S: a width-1 solid pen paints
// each row's outline pixels and the brush the columns between them; a clear pen
// lets the brush paint every row's whole span. Boxes 2 pixels or thinner: a clear
// pen fills columns Left..Right-2 and rows Top..Bottom-2, a solid pen paints the
// whole box (1 x 1: nothing). Wider pens outline with the box inset by Width-1.
// Returns the clipped area that may have changed (empty when nothing was painted).
TRect PaintEllipse(const TPixelSurface& S, const TRect& Box, const TEllipseStyle& Style);
