/*
 * Compares what the window shows with a picture the tests build themselves. A kept scene is copied
 * into a bitmap, the three ellipses of the cloud are drawn over it, and the result goes through
 * the same row comparison that tests call directly, which stops at the first differing pixel and
 * reports its place and both values.
 */
#include "SceneFixture.h"

#include <cstdio>

#include "toolkit/graphics/Bitmap.h"

::testing::AssertionResult RowsEqual(const TPixelSurface& A, const TPixelSurface& B, std::int32_t From,
                                     std::int32_t To) {
  // Heights are not compared, so both pictures must have at least To rows.
  if (A.Width != B.Width) return ::testing::AssertionFailure() << "widths " << A.Width << " and " << B.Width;
  for (std::int32_t Y = From; Y < To; ++Y)
    for (std::int32_t X = 0; X < A.Width; ++X)
      if (A.Row(Y)[X] != B.Row(Y)[X]) {
        char Text[80];
        std::snprintf(Text, sizeof Text, "(%d, %d): #%06X against #%06X", X, Y, unsigned(A.Row(Y)[X]),
                      unsigned(B.Row(Y)[X]));
        return ::testing::AssertionFailure() << "first difference at " << Text;
      }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TSceneTest::ShowsSceneWithCloudAt(const TPicture& Scene, std::int32_t X) {
  TBitmap Model;  // gone on return, so the tests' count of live images is not disturbed
  Model.SetSize(Scene.View.Width, Scene.View.Height);
  TCanvas& C = Model.Canvas();
  for (std::int32_t Y = 0; Y < Scene.View.Height; ++Y)
    std::copy_n(Scene.View.Row(Y), Scene.View.Width, C.Surface().Row(Y));
  const std::int32_t Y = CloudStartY;
  C.Pen.Style = psClear;
  C.Brush.Color = clWhite;
  C.Ellipse(X, Y, X + 80, Y + 40);
  C.Ellipse(X + 30, Y + 10, X + 120, Y + 50);
  C.Ellipse(X + 40, Y - 10, X + 150, Y + 35);
  return RowsEqual(PaintBoxScreen(), C.Surface(), 0, Scene.View.Height);
}
