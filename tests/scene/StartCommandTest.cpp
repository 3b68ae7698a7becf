// The button's command: the first and later pictures, the saved band and its store.
#include "SceneFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GoldenImage.h"

namespace {

const std::string Golden = SKY_GOLDEN_DIR;

TEST_F(TSceneTest, BeforeThePressNothingIsDrawnAndNoTickRuns) {
  Tick(100);
  const TPixelSurface Screen = PaintBoxScreen();
  for (std::int32_t Y = 0; Y < Screen.Height; ++Y)
    for (std::int32_t X = 0; X < Screen.Width; ++X)
      ASSERT_EQ(PixelToColor(Screen.Row(Y)[X]), ColorToRGB(clBtnFace)) << "at " << X << ", " << Y;
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_EQ(Form1->CloudX, 0);
  EXPECT_EQ(Form1->BackgroundStore, nullptr);
}

TEST_F(TSceneTest, FirstPressPaintsBorderOutlinedSunAndCloudsAndStartsTheTimer) {
  Press();
  EXPECT_TRUE(MatchesGolden(PaintBoxScreen(), Golden + "/first-press.png"));
  // The cloud's topmost ellipse begins 10 rows above its Y, so the one at (400, 10) reaches row 0:
  // it covers the border at (490, 0), while (470, 0), outside the curve, stays black.
  struct {
    std::int32_t X, Y;
    TColor Color;
  } const Cases[] = {
      {0, 0, clBlack},     {596, 0, clBlack},    {0, 399, clBlack},    {596, 399, clBlack},  // border
      {300, 0, clBlack},   {0, 200, clBlack},    {1, 1, clBlue},       {595, 398, clBlue},
      {99, 50, clBlack},   {100, 51, clYellow},  {50, 100, clBlack},   {100, 100, clYellow},  // sun
      {200, 120, clWhite}, {230, 109, clWhite},  {295, 90, clWhite},   {240, 90, clBlue},    // cloud at (200,100)
      {400, 30, clWhite},  {399, 30, clBlue},    {470, 0, clBlack},    {490, 0, clWhite},    // cloud at (400,10)
  };
  for (const auto& C : Cases) EXPECT_EQ(PaintBoxPixel(C.X, C.Y), C.Color) << "at " << C.X << ", " << C.Y;
  EXPECT_TRUE(Form1->Timer1->Enabled());
  EXPECT_EQ(Form1->Timer1->Interval(), TickInterval);
  EXPECT_EQ(Form1->CloudX, 0);
  EXPECT_EQ(Form1->CloudY, 50);
  // 100 rows over the whole width of 597; the top is CloudY - 10 = 50 - 10 = 40, where the
  // figure's highest ellipse begins.
  EXPECT_EQ(Form1->BandRect, Rect(0, 40, 597, 140));
}

TEST_F(TSceneTest, SecondPressDrawsWithoutOutlinesAndKeepsTheRightAndBottomBorder) {
  Press();
  // Moves the cloud off its start, so the second press has to bring CloudX back from 37 to 0.
  Tick(37);
  Press();
  EXPECT_TRUE(MatchesGolden(PaintBoxScreen(), Golden + "/second-press.png"));
  // Fills without an outline stop one pixel short at the right and bottom: column 596 and row 399
  // keep the black of the first press, while column 0 and row 0 turn blue.
  struct {
    std::int32_t X, Y;
    TColor Color;
  } const Cases[] = {
      {596, 0, clBlack}, {596, 200, clBlack}, {0, 399, clBlack}, {300, 399, clBlack},  // stay
      {0, 0, clBlue},    {300, 0, clBlue},    {0, 200, clBlue},                        // painted over
      {99, 50, clYellow}, {50, 100, clYellow}, {100, 149, clYellow},                    // no sun outline
      {37, 60, clBlue},                                                                  // old moving cloud gone
  };
  for (const auto& C : Cases) EXPECT_EQ(PaintBoxPixel(C.X, C.Y), C.Color) << "at " << C.X << ", " << C.Y;
  EXPECT_EQ(Form1->CloudX, 0);
  EXPECT_TRUE(Form1->Timer1->Enabled());
}

TEST_F(TSceneTest, StoreHoldsBandRowsAsPaintedAndBlackAbove) {
  Press();
  const TPixelSurface& Store = Form1->BackgroundStore->Canvas().Surface();
  ASSERT_EQ(Store.Width, 597);
  ASSERT_EQ(Store.Height, 100);
  // Store row Y is compared with screen row Y, with no shift by the band's top. Rows 40 to 99 are
  // thus the part that the band (40 to 139) and the 100-row store have in common.
  EXPECT_TRUE(RowsEqual(Store, PaintBoxScreen(), 40, 100));
  for (std::int32_t Y = 0; Y < 40; ++Y)
    for (std::int32_t X = 0; X < Store.Width; ++X) ASSERT_EQ(Store.Row(Y)[X], 0u) << "at " << X << ", " << Y;
}

// Each press replaces the store and frees the one before: what is allocated
// and not freed stays the same from press to press.
TEST_F(TSceneTest, ExactlyOneStoreHoweverOftenTheButtonIsPressed) {
  Press();
  Tick(1);
  const std::ptrdiff_t AfterFirst = LiveAllocations();
  for (int I = 0; I < 25; ++I) {
    // Kept for its address alone, since the press frees this bitmap. The addresses are sure to
    // differ only if the new store is made before the old one is freed; otherwise the allocator
    // could hand out the same block again.
    const TBitmap* Before = Form1->BackgroundStore.get();
    Press();
    Tick(I % 3);
    ASSERT_NE(Form1->BackgroundStore.get(), nullptr);
    EXPECT_NE(Form1->BackgroundStore.get(), Before) << "press " << I << " made no new store";
    EXPECT_EQ(LiveAllocations(), AfterFirst) << "after press " << I;
  }
}

}  // namespace
