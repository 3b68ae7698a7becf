// The real program on a private headless sway with DISPLAY unset: its window,
// the libraries it maps, the scene a click or Space paints (pixel for pixel the headless picture
// outside the cloud's rows), the drift, a close request, and the compositor's
// death under it; with the compositor's title bar, and with libdecor's (which
// on sway asks for the compositor's itself), as where none is offered.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "harness/ChildProcess.h"
#include "harness/SwayCompositor.h"
#include "harness/WaitUntil.h"
#include "toolkit/graphics/PngFile.h"

namespace {

const TRect PaintBoxArea{15, 9, 612, 409};
constexpr std::int32_t BandTop = 40, BandBottom = 100;  // the rows the cloud moves through

int LineCount(const std::string& Text) {
  int N = 0;
  for (char C : Text) N += C == '\n';
  return N;
}

class TSkyWaylandTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!TSwayCompositor::Installed()) GTEST_SKIP() << "needs sway, wayvnc, grim and wtype";
    std::string Why;
    ASSERT_TRUE(Sway.Start(Why)) << Why;
    TChildProcess::TEnv Env = Sway.ClientEnv();
    Env.push_back({"SKY_LIBDECOR", GetParam() ? std::optional<std::string>("1") : std::nullopt});
    // Under the leak checker: stacks unwound in full, through the libraries without frame pointers.
    if (GetParam()) {
      Env.push_back({"ASAN_OPTIONS", "fast_unwind_on_malloc=0"});
      Env.push_back({"LSAN_OPTIONS", "print_suppressions=0:suppressions=" SKY_LIBDECOR_LEAKS});
    }
    Program = std::make_unique<TChildProcess>(std::vector<std::string>{SKY_PROGRAM}, Env);
    ASSERT_TRUE(WaitUntil([&] { return FindSwayWindow(Sway.Tree(), "sky", Window); }, 20000))
        << "no window: " << Program->Stderr();
  }

  std::vector<TPixel> PaintBox() {
    const std::string Path = Sway.RuntimeDir() + "/paint-box.png";
    if (!Sway.Capture(Window.X + PaintBoxArea.Left, Window.Y + PaintBoxArea.Top,
                      std::int32_t(PaintBoxArea.Width()), std::int32_t(PaintBoxArea.Height()), Path))
      return {};
    TPngImage Image = LoadPng(Path);
    for (std::uint32_t& P : Image.Pixels) P &= 0xFFFFFF;
    return Image.Pixels;
  }
  ::testing::AssertionResult ShowsFirstPressOutsideTheBand() {
    const TPngImage Golden = LoadPng(std::string(SKY_GOLDEN_DIR) + "/first-press.png");
    std::string Why;
    auto Mismatch = [&]() -> std::string {
      const std::vector<TPixel> Got = PaintBox();
      if (Got.size() != Golden.Pixels.size()) return "could not read the window";
      for (std::int32_t Y = 0; Y < Golden.Height; ++Y) {
        if (Y >= BandTop && Y < BandBottom) continue;
        for (std::int32_t X = 0; X < Golden.Width; ++X) {
          const std::size_t I = std::size_t(Y) * std::size_t(Golden.Width) + std::size_t(X);
          if (Got[I] != (Golden.Pixels[I] & 0xFFFFFF))
            return "first difference at (" + std::to_string(X) + ", " + std::to_string(Y) + ")";
        }
      }
      return "";
    };
    WaitUntil([&] { return (Why = Mismatch()).empty(); }, 10000);
    if (Why.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Why;
  }
  // The cloud's rows change while the program runs.
  bool BandMoves() {
    auto Band = [&] {
      const std::vector<TPixel> All = PaintBox();
      if (All.size() < std::size_t(BandBottom * PaintBoxArea.Width())) return std::vector<TPixel>();
      return std::vector<TPixel>(All.begin() + BandTop * PaintBoxArea.Width(),
                                 All.begin() + BandBottom * PaintBoxArea.Width());
    };
    const std::vector<TPixel> Before = Band();
    return WaitUntil([&] { return Band() != Before; }, 5000);
  }
  void Click(std::int32_t X, std::int32_t Y) { ASSERT_TRUE(Sway.Click(Window.X + X, Window.Y + Y)); }

  TSwayCompositor Sway;
  std::unique_ptr<TChildProcess> Program;
  TSwayWindow Window;
};

TEST_P(TSkyWaylandTest, TheWindowHasTheAppIdTitleAndSize) {
  EXPECT_EQ(Window.Title, "Form1");
  EXPECT_EQ(std::make_pair(Window.Width, Window.Height), std::make_pair(625, 458));
}

// The X client libraries are the X11 widget set's to load: a program on
// Wayland maps none of them (libdecor's own drawing plugin may bring some).
TEST_P(TSkyWaylandTest, ItMapsNoXClientLibrary) {
  if (GetParam()) GTEST_SKIP() << "libdecor's plugin draws through cairo, which links them";
  std::ifstream Maps("/proc/" + std::to_string(Program->Id()) + "/maps");
  ASSERT_TRUE(Maps.is_open());
  for (std::string Line; std::getline(Maps, Line);)
    for (const char* Library : {"/libX11", "/libXext", "/libxcb", "/libXau", "/libXdmcp"})
      EXPECT_EQ(Line.find(Library), std::string::npos) << Line;
}

TEST_P(TSkyWaylandTest, AClickPaintsTheSceneAndTheCloudDrifts) {
  Click(52, 436);
  EXPECT_TRUE(ShowsFirstPressOutsideTheBand());
  EXPECT_TRUE(BandMoves());
}

TEST_P(TSkyWaylandTest, SpacePaintsTheSceneAndTheCloudDrifts) {
  ASSERT_TRUE(Sway.Command("[app_id=\"sky\"] focus"));
  ASSERT_TRUE(Sway.Key("space"));
  EXPECT_TRUE(ShowsFirstPressOutsideTheBand());
  EXPECT_TRUE(BandMoves());
}

TEST_P(TSkyWaylandTest, ACloseRequestWhileTheCloudDriftsEndsWithExitCode0) {
  Click(52, 436);
  ASSERT_TRUE(ShowsFirstPressOutsideTheBand());
  ASSERT_TRUE(Sway.Command("[app_id=\"sky\"] kill"));  // xdg_toplevel.close
  ASSERT_TRUE(Program->WaitExit(10000));
  EXPECT_TRUE(WIFEXITED(Program->ExitStatus()) && WEXITSTATUS(Program->ExitStatus()) == 0) << Program->ExitStatus();
  EXPECT_EQ(Program->Stderr(), "");
}

TEST_P(TSkyWaylandTest, TheCompositorKilledUnderItEndsItWithOneLineAndExitCode1) {
  Click(52, 436);
  ASSERT_TRUE(ShowsFirstPressOutsideTheBand());
  Sway.Kill();
  ASSERT_TRUE(Program->WaitExit(10000));
  const std::string Err = Program->Stderr();
  EXPECT_TRUE(WIFEXITED(Program->ExitStatus()) && WEXITSTATUS(Program->ExitStatus()) == 1) << Program->ExitStatus();
  EXPECT_EQ(LineCount(Err), 1) << Err;
  EXPECT_EQ(Err.rfind("sky: lost the connection to the Wayland compositor", 0), 0u) << Err;
}

// The seat has no devices when the program starts; the keyboard that comes
// later types into it.
TEST(TSkyWaylandSeatTest, AKeyboardThatAppearsLaterWorks) {
  if (!TSwayCompositor::Installed()) GTEST_SKIP() << "needs sway, wayvnc, grim and wtype";
  TSwayCompositor Sway;
  std::string Why;
  ASSERT_TRUE(Sway.StartCompositor(Why)) << Why;
  TChildProcess Program({SKY_PROGRAM}, Sway.ClientEnv());
  TSwayWindow W;
  ASSERT_TRUE(WaitUntil([&] { return FindSwayWindow(Sway.Tree(), "sky", W); }, 20000)) << Program.Stderr();
  ASSERT_TRUE(Sway.AddSeatDevices(Why)) << Why;
  ASSERT_TRUE(Sway.Command("[app_id=\"sky\"] focus"));
  // Sky blue in the paint box, away from the cloud's rows; Space again should
  // the first one come before the program has its keyboard (a later press paints the sky too).
  const std::string Path = Sway.RuntimeDir() + "/pixel.png";
  auto SkyShown = [&] {
    return Sway.Capture(W.X + PaintBoxArea.Left + 300, W.Y + PaintBoxArea.Top + 300, 1, 1, Path) &&
           (LoadPng(Path).Pixels[0] & 0xFFFFFF) == 0x0000FF;
  };
  bool Shown = false;
  for (int Try = 0; Try < 5 && !Shown; ++Try) {
    ASSERT_TRUE(Sway.Key("space"));
    Shown = WaitUntil(SkyShown, 3000);
  }
  EXPECT_TRUE(Shown) << Program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(TitleBars, TSkyWaylandTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "Libdecor" : "Compositor"; });

}  // namespace
