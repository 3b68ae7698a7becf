// Pixel contract of TCanvas::LineTo: Bresenham without the end pixel, exact under clipping.
#include <climits>

#include "ExpectedPictures.h"

namespace {

// Draws lines with MoveTo and LineTo on 8 x 6 surfaces and checks which pixels they paint and
// where the pen ends up. A table fixes the rounding, the direction and the int32 limits, and a
// second test compares clipped lines with the same lines drawn unclipped on a larger surface. The
// last test follows the pen through joined segments, since each LineTo starts where the one before
// it stopped.
constexpr TColor PenColor = RGBToColor(10, 20, 30);

std::string LinePicture(TTestSurface& T) {
  return T.Picture({{BackgroundPixel, '.'}, {ColorToPixel(PenColor), 'P'}});
}

struct TLineCase {
  const char* Name;
  TPoint From, To;
  const char* Picture;  // 8 x 6
};
void PrintTo(const TLineCase& C, std::ostream* Out) { *Out << C.Name; }

// On a tie the line stays with its start: from (0, 0) to (4, 2), X = 1 lies at Y = 0.5 and takes
// row 0, while backwards it takes row 1. The wide int32 line has its middle at X = -0.5, so
// columns 0 to 7 are already past it and lie in row 1. Its deltas reach 2^32 - 1 and need more
// than 32 bits.
const TLineCase LineCases[] = {
    {"horizontal without its end", {0, 0}, {4, 0},
     "PPPP...."
     "........"
     "........"
     "........"
     "........"
     "........"},
    {"shallow, halves round toward the start", {0, 0}, {4, 2},
     "PP......"
     "..PP...."
     "........"
     "........"
     "........"
     "........"},
    {"shallow backwards", {4, 2}, {0, 0},
     "........"
     ".PP....."
     "...PP..."
     "........"
     "........"
     "........"},
    {"steep", {1, 0}, {2, 5},
     ".P......"
     ".P......"
     ".P......"
     "..P....."
     "..P....."
     "........"},
    {"diagonal up right", {0, 5}, {5, 0},
     "........"
     "....P..."
     "...P...."
     "..P....."
     ".P......"
     "P......."},
    {"zero length", {3, 3}, {3, 3},
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"},
    {"int32 diagonal", {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX},
     "P......."
     ".P......"
     "..P....."
     "...P...."
     "....P..."
     ".....P.."},
    {"int32 wide, one row down after the middle", {INT32_MIN, 0}, {INT32_MAX, 1},
     "........"
     "PPPPPPPP"
     "........"
     "........"
     "........"
     "........"},
    {"int32 wide backwards", {INT32_MAX, 1}, {INT32_MIN, 0},
     "........"
     "PPPPPPPP"
     "........"
     "........"
     "........"
     "........"},
    {"int32 tall", {0, INT32_MIN}, {1, INT32_MAX},
     ".P......"
     ".P......"
     ".P......"
     ".P......"
     ".P......"
     ".P......"},
    {"int32 wide above the surface", {INT32_MIN, -5}, {INT32_MAX, -3},
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"},
};

class LineToContract : public ::testing::TestWithParam<TLineCase> {};

TEST_P(LineToContract, PaintsTheBresenhamPixels) {
  const TLineCase& C = GetParam();
  TTestSurface T(8, 6);
  T.Canvas.Pen.Color = PenColor;
  T.Canvas.MoveTo(C.From.X, C.From.Y);
  T.Canvas.LineTo(C.To.X, C.To.Y);
  EXPECT_EQ(LinePicture(T), Rows(C.Picture, 8));
  // The pen must reach the end point although that pixel is not painted, and also when the line
  // has no length or misses the surface.
  EXPECT_EQ(T.Canvas.PenPos, C.To);
  EXPECT_TRUE(T.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Cases, LineToContract, ::testing::ValuesIn(LineCases),
                         [](const auto& Info) { return CaseName(Info.param.Name); });

// A line that runs past an 8 x 6 surface paints there exactly what the same line
// paints in that window of a surface large enough to hold it whole.
TEST(LineTo, ClippedLinesPaintTheSamePixelsAsWholeOnes) {
  // Shifted by Offset, these coordinates fall in 0 to 200. The two that reach 200, from {3, 100}
  // and {100, 2}, are end points and stay unpainted, so a side of 200 pixels holds each line
  // whole.
  const TPoint Ends[][2] = {
      {{-90, -40}, {50, 27}}, {{-30, 90}, {20, -60}}, {{7, -100}, {3, 100}},
      {{-100, 3}, {100, 2}},  {{90, 90}, {-90, -90}}, {{-61, 7}, {13, -2}},
      {{9, 99}, {-3, -99}},   {{-99, -98}, {99, 97}},
  };
  constexpr std::int32_t Offset = 100;
  for (const auto& E : Ends) {
    // New surfaces for each line, because pixels and damage would otherwise carry over from the
    // line before.
    TTestSurface Small(8, 6), Whole(200, 200);
    Small.Canvas.Pen.Color = Whole.Canvas.Pen.Color = PenColor;
    Small.Canvas.MoveTo(E[0].X, E[0].Y);
    Small.Canvas.LineTo(E[1].X, E[1].Y);
    Whole.Canvas.MoveTo(E[0].X + Offset, E[0].Y + Offset);
    Whole.Canvas.LineTo(E[1].X + Offset, E[1].Y + Offset);

    TRect Painted;
    for (std::int32_t Y = 0; Y < 6; ++Y)
      for (std::int32_t X = 0; X < 8; ++X) {
        ASSERT_EQ(Small.At(X, Y), Whole.At(X + Offset, Y + Offset))
            << "line " << E[0].X << "," << E[0].Y << " to " << E[1].X << "," << E[1].Y << " at " << X
            << "," << Y;
        // Grows the bounding box pixel by pixel, with right and bottom exclusive: pixels (2, 0)
        // and (3, 1) give {2, 0, 4, 2}.
        if (Small.At(X, Y) != BackgroundPixel) Painted = UnionRect(Painted, {X, Y, X + 1, Y + 1});
      }
    // Without this, a line that missed the window would pass by comparing two blank areas.
    EXPECT_FALSE(Painted.IsEmpty()) << "each case should cross the window: " << E[0].X << "," << E[0].Y;
    EXPECT_EQ(Small.Damage, DamageOf(Painted));
    EXPECT_TRUE(Small.GuardsIntact());
  }
}

// The first segment leaves (3, 0) unpainted and the second paints it as its start, so the corner
// has no gap and no pixel is drawn twice. (3, 3) stays blank because the segment that starts there
// has a clear pen.
TEST(LineTo, ContinuesFromThePenPositionAndAClearPenOnlyMovesIt) {
  TTestSurface T(8, 6);
  T.Canvas.Pen.Color = PenColor;
  T.Canvas.MoveTo(0, 0);
  T.Canvas.LineTo(3, 0);
  T.Canvas.LineTo(3, 3);
  T.Canvas.Pen.Style = psClear;
  T.Canvas.LineTo(7, 5);
  EXPECT_EQ(T.Canvas.PenPos, (TPoint{7, 5}));
  EXPECT_EQ(LinePicture(T), Rows("PPPP...."
                                 "...P...."
                                 "...P...."
                                 "........"
                                 "........"
                                 "........",
                                 8));
  // One entry for each visible segment, in drawing order; the clear one adds none.
  EXPECT_EQ(T.Damage, (std::vector<TRect>{{0, 0, 3, 1}, {3, 0, 4, 3}}));
}

}  // namespace
