// The tick: where the cloud is drawn, that the band is wiped completely each
// time, and that a tick allocates nothing.
#include <vector>

#include "SceneFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GoldenImage.h"

namespace {

std::vector<std::int32_t> Range(std::int32_t From, std::int32_t To) {
  std::vector<std::int32_t> R;
  for (std::int32_t X = From; X <= To; ++X) R.push_back(X);
  return R;
}

class TAnimationTest : public TSceneTest {
 protected:
  // The positions Count ticks draw at: each tick draws at CloudX as it finds it.
  std::vector<std::int32_t> DrawnPositions(int Count) {
    std::vector<std::int32_t> Positions;
    for (int I = 0; I < Count; ++I) {
      Positions.push_back(Form1->CloudX);
      Tick();
    }
    return Positions;
  }
};

TEST_F(TAnimationTest, PositionsRunZeroTo597ThenMinus100To597Repeatedly) {
  Press();
  std::vector<std::int32_t> Expected = Range(0, 597);
  for (int Pass = 0; Pass < 2; ++Pass)
    for (std::int32_t X : Range(-100, 597)) Expected.push_back(X);
  ASSERT_EQ(Expected.size(), 598u + 2 * 698u);
  EXPECT_EQ(DrawnPositions(int(Expected.size())), Expected);
}

TEST_F(TAnimationTest, PressBetweenTwoTicksRestartsAtZero) {
  Press();
  Tick(700);  // into the second pass
  Press();
  EXPECT_EQ(DrawnPositions(3), Range(0, 2));
}

TEST_F(TAnimationTest, MidFlightPictureMatchesGolden) {
  Press();
  Tick(120);
  EXPECT_TRUE(MatchesGolden(PaintBoxScreen(), std::string(SKY_GOLDEN_DIR) + "/tick-120.png"));
}

// After every tick of two passes the band shows the saved background with just
// the current cloud on it (no trail), and the rows around it keep the scene.
TEST_F(TAnimationTest, EveryTickWipesThePreviousCloudCompletely) {
  Press();
  const TPicture Scene = Keep(PaintBoxScreen());
  for (int I = 0; I < 598 + 698; ++I) {
    const std::int32_t X = Form1->CloudX;
    Tick();
    ASSERT_TRUE(ShowsSceneWithCloudAt(Scene, X)) << "after the tick that drew at " << X;
  }
}

// What a tick changes is the cloud's old place and its new one, one pixel on;
// that, and not the whole band, is what it presents.
TEST_F(TAnimationTest, ATickPresentsTheCloudsOldAndNewPlaceOnly) {
  Press();
  Tick(200);
  for (int I = 0; I < 3; ++I) {
    const std::int32_t X = Form1->CloudX;
    const std::int64_t Before = Driver.Window(*Form1).PresentCount();
    Tick();
    EXPECT_EQ(Driver.Window(*Form1).PresentCount(), Before + 1);
    const TPaintBox& P = *Form1->PaintBox1;
    EXPECT_EQ(Driver.Window(*Form1).LastPresented(),
              (TRect{P.Left() + X - 1, P.Top() + 40, P.Left() + X + 150, P.Top() + 100}))
        << "the tick that drew at " << X;
  }
}

TEST_F(TAnimationTest, TheTickAllocatesNothing) {
  Press();
  Tick(3);
  const std::size_t Before = AllocationCount();
  Form1->Timer1Timer(Form1->Timer1);
  EXPECT_EQ(AllocationCount(), Before) << "in the handler";
  const std::size_t BeforeLoop = AllocationCount();
  Tick(50);
  EXPECT_EQ(AllocationCount(), BeforeLoop) << "in 50 turns of the loop";
}

}  // namespace
