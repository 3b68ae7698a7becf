// Pixel contracts of TCanvas::FillRect and TCanvas::DrawFocusRect on a 6 x 5 surface.
#include <climits>

#include "ExpectedPictures.h"

namespace {

// Each case draws on a fresh 6 x 5 surface and compares three results with the table: the pixels
// turned into characters by a legend, the damage reported, and the guard frame around the surface.
// Filling and focus drawing share one case type, so both tables read alike. A pixel value outside
// the legend becomes '?', so a wrong colour fails just as a wrong position does.
constexpr TColor BrushColor = RGBToColor(200, 100, 50);
// The mask flips the low 24 bits and keeps the top byte, so 0x00808080 becomes 0x007F7F7F;
// flipping again restores the background.
constexpr TPixel Inverted = BackgroundPixel ^ 0x00FFFFFF;

// Area goes to the canvas as written, reversed or oversized. Damage is what remains after ordering
// and clipping it, and {} means that no damage call is expected.
struct TAreaCase {
  const char* Name;
  TRect Area;
  const char* Picture;
  TRect Damage;
};
// GoogleTest finds this by argument-dependent lookup and prints the name on failure instead of the
// struct's bytes.
void PrintTo(const TAreaCase& C, std::ostream* Out) { *Out << C.Name; }

// Right and bottom are exclusive: {1, 1, 4, 3} fills columns 1 to 3 of rows 1 and 2. The extreme
// case spans 2^32 - 1 pixels, which an int32 width cannot hold.
const TAreaCase FillCases[] = {
    {"inside", {1, 1, 4, 3},
     "......"
     ".BBB.."
     ".BBB.."
     "......"
     "......",
     {1, 1, 4, 3}},
    {"reversed", {4, 3, 1, 1},
     "......"
     ".BBB.."
     ".BBB.."
     "......"
     "......",
     {1, 1, 4, 3}},
    {"zero width", {2, 1, 2, 4},
     "......"
     "......"
     "......"
     "......"
     "......",
     {}},
    {"one pixel", {5, 4, 6, 5},
     "......"
     "......"
     "......"
     "......"
     ".....B",
     {5, 4, 6, 5}},
    {"past top left", {-3, -3, 2, 2},
     "BB...."
     "BB...."
     "......"
     "......"
     "......",
     {0, 0, 2, 2}},
    {"int32 extremes", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
     "BBBBBB"
     "BBBBBB"
     "BBBBBB"
     "BBBBBB"
     "BBBBBB",
     {0, 0, 6, 5}},
    {"off the surface", {6, 0, INT32_MAX, 5},
     "......"
     "......"
     "......"
     "......"
     "......",
     {}},
};

class FillRectContract : public ::testing::TestWithParam<TAreaCase> {};

TEST_P(FillRectContract, FillsWithTheBrushAndNoPen) {
  const TAreaCase& C = GetParam();
  TTestSurface T(6, 5);
  T.Canvas.Brush.Color = BrushColor;
  T.Canvas.FillRect(C.Area);
  EXPECT_EQ(T.Picture({{BackgroundPixel, '.'}, {ColorToPixel(BrushColor), 'B'}}), Rows(C.Picture, 6));
  EXPECT_EQ(T.Damage, DamageOf(C.Damage));
  EXPECT_TRUE(T.GuardsIntact());
}

// Names must be unique within the table, also after CaseName has turned "zero width" into
// "zero_width".
INSTANTIATE_TEST_SUITE_P(Cases, FillRectContract, ::testing::ValuesIn(FillCases),
                         [](const auto& Info) { return CaseName(Info.param.Name); });

// The area covers the whole surface, so any painted pixel would show as '?'. The damage list must
// be empty, not hold an empty rectangle.
TEST(FillRect, ClearBrushPaintsNothing) {
  TTestSurface T(6, 5);
  T.Canvas.Brush.Style = bsClear;
  T.Canvas.FillRect({0, 0, 6, 5});
  EXPECT_EQ(T.Picture({{BackgroundPixel, '.'}}), Rows("..............................", 6));
  EXPECT_TRUE(T.Damage.empty());
}

// 'X' marks an inverted pixel: those with an even X + Y on the edges.
const TAreaCase FocusCases[] = {
    {"whole surface", {0, 0, 6, 5},
     "X.X.X."
     ".....X"
     "X....."
     ".....X"
     "X.X.X.",
     {0, 0, 6, 5}},
    {"one column", {1, 1, 2, 4},
     "......"
     ".X...."
     "......"
     ".X...."
     "......",
     {1, 1, 2, 4}},
    {"one row inverts each pixel once", {1, 2, 5, 3},
     "......"
     "......"
     "..X.X."
     "......"
     "......",
     {1, 2, 5, 3}},
    {"reversed", {6, 5, 0, 0},
     "X.X.X."
     ".....X"
     "X....."
     ".....X"
     "X.X.X.",
     {0, 0, 6, 5}},
    {"past top left", {-1, -1, 3, 3},
     "..X..."
     "......"
     "X.X..."
     "......"
     "......",
     {0, 0, 3, 3}},
    {"edges off the surface", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
     "......"
     "......"
     "......"
     "......"
     "......",
     {0, 0, 6, 5}},
};

class DrawFocusRectContract : public ::testing::TestWithParam<TAreaCase> {};

TEST_P(DrawFocusRectContract, InvertsEveryOtherEdgePixelAndUndoesItself) {
  const TAreaCase& C = GetParam();
  TTestSurface T(6, 5);
  T.Canvas.DrawFocusRect(C.Area);
  EXPECT_EQ(T.Picture({{BackgroundPixel, '.'}, {Inverted, 'X'}}), Rows(C.Picture, 6));
  // Checked before the second call, because the surface appends to Damage. The area is the whole
  // clipped rectangle, even where its edges lie off the surface and no pixel changes.
  EXPECT_EQ(T.Damage, DamageOf(C.Damage));
  T.Canvas.DrawFocusRect(C.Area);
  EXPECT_EQ(T.Picture({{BackgroundPixel, '.'}}), Rows("..............................", 6));
  EXPECT_TRUE(T.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawFocusRectContract, ::testing::ValuesIn(FocusCases),
                         [](const auto& Info) { return CaseName(Info.param.Name); });

}  // namespace
