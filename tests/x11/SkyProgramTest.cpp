// The real program under openbox: its window, the scene a click or Space
// paints (pixel for pixel the headless picture), the drift, and closing.
#include "ProgramFixture.h"  // first: gtest before Xlib

#include <chrono>
#include <thread>

#include "toolkit/graphics/PngFile.h"

namespace {

// Left, top, right and bottom in client coordinates, the last two exclusive: 597 by 400 pixels, so
// the headless picture must hold 238800.
const TRect PaintBoxArea{15, 9, 612, 409};
// Half-open: rows 40 to 99 are left out of the comparison, row 100 is compared again.
constexpr std::int32_t BandTop = 40, BandBottom = 100;  // the rows the cloud moves through

// The scene is checked in two parts, since a read can catch the cloud anywhere on its way: the
// still rows must match the picture exactly, the cloud's rows need only change.
class TSkyProgramTest : public TProgramTest {
 protected:
  std::string ProgramPath() const override { return SKY_PROGRAM; }

  std::vector<TPixel> PaintBox() { return ReadPixels(Client, PaintBoxArea); }
  // The paint box shows the headless first-press picture outside the cloud's rows.
  ::testing::AssertionResult ShowsFirstPressOutsideTheBand() {
    const TPngImage Golden = LoadPng(std::string(SKY_GOLDEN_DIR) + "/first-press.png");
    std::vector<TPixel> Got;
    auto Mismatch = [&]() -> std::string {
      Got = PaintBox();
      // An empty or short read counts as a mismatch to be tried again, and must be ruled out
      // before Got is indexed below.
      if (Got.size() != Golden.Pixels.size()) return "could not read the window";
      for (std::int32_t Y = 0; Y < Golden.Height; ++Y) {
        if (Y >= BandTop && Y < BandBottom) continue;
        for (std::int32_t X = 0; X < Golden.Width; ++X) {
          const std::size_t I = std::size_t(Y) * Golden.Width + X;
          // The mask drops the PNG pixel's top byte, leaving the colour alone to be compared.
          if (Got[I] != (Golden.Pixels[I] & 0xFFFFFF))
            return "first difference at (" + std::to_string(X) + ", " + std::to_string(Y) + ")";
        }
      }
      return "";
    };
    std::string Why;
    // The program paints in its own time, so the window is read afresh until it matches; on a
    // timeout Why keeps the last attempt's reason.
    WaitUntil([&] { return (Why = Mismatch()).empty(); }, 3000);
    if (Why.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Why;
  }
  // Two reads of the cloud's rows some ticks apart differ.
  bool BandMoves() {
    auto Band = [&] {
      std::vector<TPixel> All = PaintBox();
      // Rows lie end to end, 597 pixels each, so the slice runs from 23880 up to 59700.
      return std::vector<TPixel>(All.begin() + BandTop * PaintBoxArea.Width(),
                                 All.begin() + BandBottom * PaintBoxArea.Width());
    };
    const std::vector<TPixel> Before = Band();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return Band() != Before;
  }
};

TEST_F(TSkyProgramTest, WindowOpensAtItsLayoutPlaceWithTitleAndIcon) {
  EXPECT_EQ(RootPosition(FrameOf(Client)), (TPoint{309, 186}));
  XWindowAttributes A{};
  XGetWindowAttributes(Probe, Client, &A);
  EXPECT_EQ(std::make_pair(A.width, A.height), std::make_pair(625, 458));
  EXPECT_EQ(PropertyText(Client, "WM_NAME"), "Form1");
  EXPECT_EQ(PropertyText(Client, "_NET_WM_NAME"), "Form1");
  std::vector<long> Sizes;
  const std::vector<long> Icon = Property32(Client, "_NET_WM_ICON");
  // Each image is its width, its height, then width times height values: after the 256 image the
  // next starts 65538 further on.
  for (std::size_t At = 0; At + 2 <= Icon.size(); At += 2 + std::size_t(Icon[At] * Icon[At + 1]))
    Sizes.push_back(Icon[At]);
  EXPECT_EQ(Sizes, (std::vector<long>{256, 128, 64, 48, 32, 16}));
}

TEST_F(TSkyProgramTest, BeforeAPressThePaintBoxShowsTheFormColour) {
  EXPECT_TRUE(ShowsPixels(Client, PaintBoxArea, [](std::int32_t, std::int32_t) { return TPixel(0xF0F0F0); }));
  // The second look catches a scene that starts by itself without a press.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(ShowsPixels(Client, PaintBoxArea, [](std::int32_t, std::int32_t) { return TPixel(0xF0F0F0); }));
}

TEST_F(TSkyProgramTest, MouseClickPaintsTheSceneAndTheCloudDrifts) {
  // The point is relative to the window: y 436 is below the paint box, which ends at 409, and
  // within the height of 458.
  ASSERT_TRUE(RunXdotool({"mousemove", "--window", std::to_string(Client), "52", "436", "click", "1"}));
  EXPECT_TRUE(ShowsFirstPressOutsideTheBand());
  EXPECT_TRUE(BandMoves());
}

TEST_F(TSkyProgramTest, SpacePaintsTheSceneAndTheCloudDrifts) {
  // The key goes to whichever window has the focus, so activation must be complete before it is
  // sent.
  ASSERT_TRUE(RunXdotool({"windowactivate", "--sync", std::to_string(Client)}));
  ASSERT_TRUE(RunXdotool({"key", "space"}));
  EXPECT_TRUE(ShowsFirstPressOutsideTheBand());
  EXPECT_TRUE(BandMoves());
}

TEST_F(TSkyProgramTest, DeleteWindowWhileTheCloudDriftsEndsWithExitCode0WithinASecond) {
  ASSERT_TRUE(RunXdotool({"mousemove", "--window", std::to_string(Client), "52", "436", "click", "1"}));
  // Asserted, so that the close request is sent only once the scene is up.
  ASSERT_TRUE(ShowsFirstPressOutsideTheBand());
  SendProtocolMessage(Client, "WM_DELETE_WINDOW");
  EXPECT_TRUE(EndsWithExitCode0(1000)) << Program->Stderr();
  EXPECT_EQ(Program->Stderr(), "");
}

}  // namespace
