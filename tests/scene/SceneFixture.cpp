#include "SceneFixture.h"

#include <cstdio>

::testing::AssertionResult RowsEqual(const TPixelSurface& A, const TPixelSurface& B, std::int32_t From,
                                     std::int32_t To) {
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
