// TBitmap: size, black new pixels, kept pixels on resize, size errors, and the
// drawing context asked of the graphics platform at the first drawing.
#include <climits>

#include "tests/support/AllocationCounter.h"
#include "ExpectedPictures.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/base/Messages.h"
#include "toolkit/graphics/GraphicsPlatform.h"

namespace {

constexpr TPixel Black = ColorToPixel(clBlack);

// Refuses the first Refusals requests for an image context, counting them all.
class TCountingGate final : public TGraphicsPlatform {
 public:
  explicit TCountingGate(int Refusals) : Refusals(Refusals) { Previous = SetGraphicsPlatform(this); }
  ~TCountingGate() override { SetGraphicsPlatform(Previous); }
  bool GrantImageContext() override {
    ++Requests;
    return Requests > Refusals;
  }
  int Requests = 0;

 private:
  int Refusals;
  TGraphicsPlatform* Previous;
};

// "B" black, "W" white, per pixel of the bitmap.
std::string Picture(TBitmap& B) {
  const TPixelSurface& S = B.Canvas().Surface();
  std::string Result;
  for (std::int32_t Y = 0; Y < S.Height; ++Y) {
    if (Y > 0) Result += '\n';
    for (std::int32_t X = 0; X < S.Width; ++X)
      Result += S.Row(Y)[X] == Black ? 'B' : S.Row(Y)[X] == ColorToPixel(clWhite) ? 'W' : '?';
  }
  return Result;
}

TEST(Bitmap, NewImageIsEmptyAndSizedImagesAreBlack) {
  TBitmap B;
  EXPECT_EQ(B.Width(), 0);
  EXPECT_EQ(B.Height(), 0);
  B.SetWidth(3);
  EXPECT_EQ(B.Width(), 3);
  EXPECT_EQ(B.Height(), 0);
  B.SetHeight(2);
  EXPECT_EQ(Picture(B), Rows("BBBBBB", 3));
}

TEST(Bitmap, ResizingKeepsThePixelsThatFitAndAddsBlackOnes) {
  TBitmap B;
  B.SetSize(3, 2);
  B.Canvas().FillRect({0, 0, 3, 2});  // white brush
  B.Canvas().Surface().Row(1)[2] = 0x00123456;
  B.SetSize(5, 3);
  EXPECT_EQ(Picture(B), Rows("WWWBB"
                             "WW?BB"
                             "BBBBB",
                             5));
  B.SetSize(2, 2);
  EXPECT_EQ(Picture(B), Rows("WWWW", 2));
  B.SetSize(0, 2);
  B.SetSize(2, 2);
  EXPECT_EQ(Picture(B), Rows("BBBB", 2));
}

// A size without columns holds no pixels, however many rows: resizing to it
// must not step through the rows (a row at a time, these resizes would run
// for minutes and fail by the test's timeout).
TEST(Bitmap, ASizeWithoutColumnsTakesAnyHeightAtOnce) {
  TBitmap B;
  for (int I = 0; I < 40; ++I) {
    B.SetSize(0, INT_MAX - I % 2);
    ASSERT_EQ(B.Height(), INT_MAX - I % 2);
  }
  B.SetSize(2, 1);
  EXPECT_EQ(Picture(B), Rows("BB", 2));
}

TEST(Bitmap, BadSizesThrowAndLeaveTheImageAsItWas) {
  struct TCase {
    std::int32_t Width, Height;
    const char* Message;
  };
  const TCase Cases[] = {
      {-5, 100, "Invalid bitmap size -5 x 100"},
      {4, -1, "Invalid bitmap size 4 x -1"},
      {INT32_MIN, INT32_MIN, "Invalid bitmap size -2147483648 x -2147483648"},
      {100000, 100000, "Bitmap size 100000 x 100000 is too large"},
      {INT32_MAX, INT32_MAX, "Bitmap size 2147483647 x 2147483647 is too large"},
      {std::int32_t(TBitmap::MaxPixels + 1), 1, "Bitmap size 67108865 x 1 is too large"},
  };
  for (const TCase& C : Cases) {
    TBitmap B;
    B.SetSize(3, 2);
    B.Canvas().FillRect({0, 0, 1, 1});
    try {
      B.SetSize(C.Width, C.Height);
      ADD_FAILURE() << "no error for " << C.Width << " x " << C.Height;
    } catch (const EInvalidOperation& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
    EXPECT_EQ(B.Width(), 3);
    EXPECT_EQ(B.Height(), 2);
    EXPECT_EQ(Picture(B), Rows("WBBBBB", 3));
  }
}

// Exactly 2^26 pixels is the largest image, in a row or in a column; one more is refused.
TEST(Bitmap, TheSizeLimitHoldsExactlyAtItsBoundInBothOrientations) {
  constexpr std::int32_t Bound = std::int32_t(TBitmap::MaxPixels);
  static_assert(Bound == 1 << 26);
  struct TCase {
    const char* Name;
    std::int32_t Width, Height;
    bool Accepted;
  };
  const TCase Cases[] = {
      {"Row", Bound, 1, true},           {"Column", 1, Bound, true},
      {"Square", 8192, 8192, true},      {"RowPlusOne", Bound + 1, 1, false},
      {"ColumnPlusOne", 1, Bound + 1, false}, {"SquarePlusARow", 8192, 8193, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TBitmap B;
    try {
      B.SetSize(C.Width, C.Height);
      EXPECT_TRUE(C.Accepted) << "no error";
    } catch (const EInvalidOperation& E) {
      EXPECT_FALSE(C.Accepted) << E.Message();
      EXPECT_EQ(E.Message(), "Bitmap size " + std::to_string(C.Width) + " x " + std::to_string(C.Height) + " is too large");
    }
    EXPECT_EQ(B.Width(), C.Accepted ? C.Width : 0);
    EXPECT_EQ(B.Height(), C.Accepted ? C.Height : 0);
    if (C.Accepted) {
      const TPixelSurface& S = B.Canvas().Surface();
      EXPECT_EQ(S.Row(C.Height - 1)[C.Width - 1], Black) << "the last pixel";
    }
  }
}

TEST(Bitmap, FailedAllocationIsOutOfResourcesAndLeavesTheImage) {
  TBitmap B;
  B.SetSize(3, 2);
  FailNextAllocation();
  try {
    B.SetSize(40, 30);
    ADD_FAILURE() << "no error";
  } catch (const EOutOfResources& E) {
    EXPECT_EQ(E.Message(), "Out of system resources: no memory for a bitmap of 40 x 30");
  }
  EXPECT_EQ(B.Width(), 3);
  EXPECT_EQ(Picture(B), Rows("BBBBBB", 3));
}

// The program's road: a store that gets no drawing context fails at the first
// copy into it, and asks again at the next one.
TEST(Bitmap, RefusedContextFailsTheFirstDrawingAndIsAskedForAgain) {
  TCountingGate Gate(1);
  TTestSurface View(4, 4);
  View.FillPattern();
  TBitmap Store;
  Store.SetWidth(4);
  Store.SetHeight(4);
  EXPECT_EQ(Gate.Requests, 0);

  try {
    Store.Canvas().CopyRect({0, 0, 4, 4}, &View.Canvas, {0, 0, 4, 4});
    ADD_FAILURE() << "no error";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.Message(), "Canvas does not allow drawing");
    EXPECT_EQ(E.Message(), SCannotDraw);
  }
  EXPECT_EQ(Gate.Requests, 1);

  Store.Canvas().CopyRect({0, 0, 4, 4}, &View.Canvas, {0, 0, 4, 4});
  EXPECT_EQ(Gate.Requests, 2);
  EXPECT_EQ(Store.Canvas().Surface().Row(3)[3], TTestSurface::Pattern(3, 3));

  // Granted once, kept for the image's life, resizing included.
  Store.SetSize(8, 2);
  Store.Canvas().Rectangle(0, 0, 8, 2);
  Store.Canvas().CopyRect({0, 0, 4, 4}, &View.Canvas, {0, 0, 4, 4});
  EXPECT_EQ(Gate.Requests, 2);
}

TEST(Bitmap, RefusedContextLetsNothingDraw) {
  TCountingGate Gate(1000);
  TBitmap B;
  B.SetSize(2, 2);
  EXPECT_THROW(B.Canvas().FillRect({0, 0, 2, 2}), EInvalidOperation);
  EXPECT_THROW(B.Canvas().Rectangle(0, 0, 2, 2), EInvalidOperation);
  EXPECT_EQ(Gate.Requests, 2);
}

}  // namespace
