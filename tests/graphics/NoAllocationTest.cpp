// The animation tick's raster work allocates nothing: the band copy, rectangles and ellipses.
#include <climits>

#include "tests/support/AllocationCounter.h"
#include "ExpectedPictures.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

TEST(NoAllocation, RectangleEllipseAndCopyRectAllocateNothing) {
  const TRect Band{0, 40, 597, 140};
  TBitmap Store, View;
  Store.SetSize(597, 100);
  View.SetSize(597, 400);
  TCanvas& C = View.Canvas();
  C.CopyRect(Band, &Store.Canvas(), Band);  // both contexts granted before counting

  const std::size_t Before = AllocationCount();
  C.CopyRect(Band, &Store.Canvas(), Band);
  C.CopyRect({0, 0, 597, 400}, &Store.Canvas(), {0, 0, 300, 50});  // scaled
  C.CopyRect({10, 10, 110, 60}, &C, {0, 0, 100, 50});              // overlapping, same size
  for (TPenStyle Style : {psClear, psSolid}) {
    C.Pen.Style = Style;
    C.Rectangle(0, 0, 597, 400);
    C.Rectangle(INT32_MIN, 5, INT32_MAX, 7);
    const std::int32_t X = 250, Y = 50;
    C.Ellipse(X, Y, X + 80, Y + 40);
    C.Ellipse(X + 30, Y + 10, X + 120, Y + 50);
    C.Ellipse(X + 40, Y - 10, X + 150, Y + 35);
    C.Ellipse(-1000, -1000, INT32_MAX, 30);
  }
  const std::size_t After = AllocationCount();
  EXPECT_EQ(After - Before, 0u);
}

}  // namespace
