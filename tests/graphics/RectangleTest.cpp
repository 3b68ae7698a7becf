// Pixel contract of TCanvas::Rectangle on a 6 x 5 surface.
#include <climits>

#include "ExpectedPictures.h"

namespace {

// Draws one rectangle per case with the given pen and brush, then checks the picture, the damage,
// the guard frame and the number of surface requests. The table covers how the outline and the
// interior share the box, what a clear pen or brush leaves out, and how reversed, clipped and
// extreme boxes behave. Pen and brush have separate colours so that the picture shows which of
// them painted each pixel.
constexpr TColor PenColor = RGBToColor(10, 20, 30);
// Must differ from the pen and the background once converted to a pixel: the legend is a map keyed
// by pixel value, and equal keys would collapse into one character.
constexpr TColor BrushColor = RGBToColor(200, 100, 50);

// Box is passed on unordered and unclipped, while Damage is the ordered, clipped area that was
// painted, or {} for none.
struct TRectangleCase {
  const char* Name;
  TPenStyle PenStyle;
  std::int32_t PenWidth;
  TBrushStyle BrushStyle;
  TRect Box;
  const char* Picture;  // '.' untouched, 'P' pen, 'B' brush
  TRect Damage;
};
void PrintTo(const TRectangleCase& C, std::ostream* Out) { *Out << C.Name; }

// Boxes exclude right and bottom, and the outline lies inside them: {1, 1, 5, 4} has pen on
// columns 1 and 4 and rows 1 and 3. A clear pen gives up the last column and row as well, so the
// brush fills {1, 1, 4, 3}. A pen of width 2 on the 6 x 5 box leaves columns 2 and 3 of row 2, and
// width 3 on a box 4 wide leaves no interior. Clipping must not move the outline: {-2, -1, 3, 3}
// shows only its right and bottom edges.
const TRectangleCase RectangleCases[] = {
    {"solid", psSolid, 1, bsSolid, {1, 1, 5, 4},
     "......"
     ".PPPP."
     ".PBBP."
     ".PPPP."
     "......",
     {1, 1, 5, 4}},
    {"clear pen leaves last column and row", psClear, 1, bsSolid, {1, 1, 5, 4},
     "......"
     ".BBB.."
     ".BBB.."
     "......"
     "......",
     {1, 1, 4, 3}},
    {"solid reversed", psSolid, 1, bsSolid, {5, 4, 1, 1},
     "......"
     ".PPPP."
     ".PBBP."
     ".PPPP."
     "......",
     {1, 1, 5, 4}},
    {"clear reversed", psClear, 1, bsSolid, {5, 1, 1, 4},
     "......"
     ".BBB.."
     ".BBB.."
     "......"
     "......",
     {1, 1, 4, 3}},
    {"solid 1x1 paints nothing", psSolid, 1, bsSolid, {2, 2, 3, 3},
     "......"
     "......"
     "......"
     "......"
     "......",
     {}},
    {"clear 1x1 paints nothing", psClear, 1, bsSolid, {2, 2, 3, 3},
     "......"
     "......"
     "......"
     "......"
     "......",
     {}},
    {"solid one wide is a pen line", psSolid, 1, bsSolid, {2, 1, 3, 4},
     "......"
     "..P..."
     "..P..."
     "..P..."
     "......",
     {2, 1, 3, 4}},
    {"solid one high is a pen line", psSolid, 1, bsSolid, {1, 2, 5, 3},
     "......"
     "......"
     ".PPPP."
     "......"
     "......",
     {1, 2, 5, 3}},
    {"clear one wide paints nothing", psClear, 1, bsSolid, {2, 1, 3, 4},
     "......"
     "......"
     "......"
     "......"
     "......",
     {}},
    {"solid 2x2 is all pen", psSolid, 1, bsSolid, {1, 1, 3, 3},
     "......"
     ".PP..."
     ".PP..."
     "......"
     "......",
     {1, 1, 3, 3}},
    {"clear 2x2 fills one pixel", psClear, 1, bsSolid, {1, 1, 3, 3},
     "......"
     ".B...."
     "......"
     "......"
     "......",
     {1, 1, 2, 2}},
    {"zero width", psSolid, 1, bsSolid, {2, 1, 2, 4},
     "......"
     "......"
     "......"
     "......"
     "......",
     {}},
    {"clear brush outlines only", psSolid, 1, bsClear, {1, 1, 5, 4},
     "......"
     ".PPPP."
     ".P..P."
     ".PPPP."
     "......",
     {1, 1, 5, 4}},
    {"clear pen and clear brush", psClear, 1, bsClear, {1, 1, 5, 4},
     "......"
     "......"
     "......"
     "......"
     "......",
     {}},
    {"whole surface", psSolid, 1, bsSolid, {0, 0, 6, 5},
     "PPPPPP"
     "PBBBBP"
     "PBBBBP"
     "PBBBBP"
     "PPPPPP",
     {0, 0, 6, 5}},
    {"past top left", psSolid, 1, bsSolid, {-2, -1, 3, 3},
     "BBP..."
     "BBP..."
     "PPP..."
     "......"
     "......",
     {0, 0, 3, 3}},
    {"past bottom right", psSolid, 1, bsSolid, {3, 2, 9, 9},
     "......"
     "......"
     "...PPP"
     "...PBB"
     "...PBB",
     {3, 2, 6, 5}},
    {"clear past bottom right", psClear, 1, bsSolid, {3, 2, 9, 9},
     "......"
     "......"
     "...BBB"
     "...BBB"
     "...BBB",
     {3, 2, 6, 5}},
    {"outline just off the left edge", psSolid, 1, bsSolid, {-5, 1, 0, 3},
     "......"
     "......"
     "......"
     "......"
     "......",
     {}},
    {"far outside", psSolid, 1, bsSolid, {10, 10, 20, 20},
     "......"
     "......"
     "......"
     "......"
     "......",
     {}},
    {"int32 extremes cover the surface with brush", psSolid, 1, bsSolid,
     {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
     "BBBBBB"
     "BBBBBB"
     "BBBBBB"
     "BBBBBB"
     "BBBBBB",
     {0, 0, 6, 5}},
    {"int32 extremes reversed", psSolid, 1, bsSolid, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
     "BBBBBB"
     "BBBBBB"
     "BBBBBB"
     "BBBBBB"
     "BBBBBB",
     {0, 0, 6, 5}},
    {"from int32 minimum", psSolid, 1, bsSolid, {INT32_MIN, INT32_MIN, 3, 2},
     "BBP..."
     "PPP..."
     "......"
     "......"
     "......",
     {0, 0, 3, 2}},
    {"clear pen to int32 maximum", psClear, 1, bsSolid, {4, 3, INT32_MAX, INT32_MAX},
     "......"
     "......"
     "......"
     "....BB"
     "....BB",
     {4, 3, 6, 5}},
    {"wide pen outlines inward", psSolid, 2, bsSolid, {0, 0, 6, 5},
     "PPPPPP"
     "PPPPPP"
     "PPBBPP"
     "PPPPPP"
     "PPPPPP",
     {0, 0, 6, 5}},
    {"wide pen on a narrow box", psSolid, 3, bsSolid, {1, 0, 5, 5},
     ".PPPP."
     ".PPPP."
     ".PPPP."
     ".PPPP."
     ".PPPP.",
     {1, 0, 5, 5}},
};

class RectangleContract : public ::testing::TestWithParam<TRectangleCase> {};

// Pen and brush are set in full for each case, so no result depends on the canvas defaults.
TEST_P(RectangleContract, PaintsTheGdiFootprint) {
  const TRectangleCase& C = GetParam();
  TTestSurface T(6, 5);
  T.Canvas.Pen.Style = C.PenStyle;
  T.Canvas.Pen.Width = C.PenWidth;
  T.Canvas.Pen.Color = PenColor;
  T.Canvas.Brush.Style = C.BrushStyle;
  T.Canvas.Brush.Color = BrushColor;

  T.Canvas.Rectangle(C.Box);

  // Rows must cut at 6, the width of the surface, or the line breaks would not match those in
  // Picture.
  EXPECT_EQ(T.Picture({{BackgroundPixel, '.'},
                       {ColorToPixel(PenColor), 'P'},
                       {ColorToPixel(BrushColor), 'B'}}),
            Rows(C.Picture, 6));
  // Outline and interior count as one operation, so a single area is expected even when both pen
  // and brush paint.
  EXPECT_EQ(T.Damage, DamageOf(C.Damage));
  // Catches writes just outside the surface, such as one to column -1 or 6, which the picture
  // cannot show.
  EXPECT_TRUE(T.GuardsIntact());
  // Exactly one request per call, also for cases that paint nothing, such as the zero width box.
  // The checks above read the pixels without going through RequireSurface, so they do not add to
  // the count.
  EXPECT_EQ(T.Requests, 1);
}

// The lambda builds each test's name from its description, so a new case needs one that stays
// unique once spaces have become underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RectangleContract, ::testing::ValuesIn(RectangleCases),
                         [](const auto& Info) { return CaseName(Info.param.Name); });

}  // namespace
