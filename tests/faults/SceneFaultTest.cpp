// Every platform error the start command and the tick can meet, injected at
// every request they make, on the first press, on a later press and at ticks
// across a pass: the error box shows once with its exact text, OK goes back to
// the loop with the scene state the steps that ran left (one store, the timer
// as they left it), and the next press paints the scene correctly. (Cancel's
// exit code is the error box's own test, tests/controls/ErrorBoxTest.cpp.)
#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>

#include "tests/scene/SceneFixture.h"
#include "tests/support/GoldenImage.h"
#include "toolkit/controls/ErrorBox.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

constexpr TPlatformResource Resources[] = {TPlatformResource::WindowContext, TPlatformResource::BitmapContext,
                                           TPlatformResource::SystemTimer};

const char* Name(TPlatformResource R) {
  switch (R) {
    case TPlatformResource::WindowContext: return "WindowContext";
    case TPlatformResource::BitmapContext: return "BitmapContext";
    case TPlatformResource::SystemTimer: return "SystemTimer";
  }
  return "?";
}

std::string Message(TPlatformResource R) {
  switch (R) {
    case TPlatformResource::WindowContext: return "Error creating device context for PaintBox1.TPaintBox";
    case TPlatformResource::BitmapContext: return "Canvas does not allow drawing";
    case TPlatformResource::SystemTimer: return "No timers available";
  }
  return "";
}

class TSceneFaultTest : public TSceneTest {
 protected:
  void SetUp() override {
    TSceneTest::SetUp();
    Driver.OnErrorBox([this](TErrorBox& Box) {
      ++Boxes;
      LastText = Box.Text();
      Driver.PostClick(Box.OkButton());
    });
  }
  // Requests of each resource while Action runs, in the order of Resources.
  std::array<std::int64_t, 3> RequestsDuring(const std::function<void()>& Action) {
    std::array<std::int64_t, 3> Before{}, After{};
    for (std::size_t I = 0; I < 3; ++I) Before[I] = Driver.Faults().Requests(Resources[I]);
    Action();
    for (std::size_t I = 0; I < 3; ++I) After[I] = Driver.Faults().Requests(Resources[I]) - Before[I];
    return After;
  }
  int Boxes = 0;
  std::string LastText;
};

// The tables below cover every request: a press asks for a window context, a
// store context and (the first time) a timer; a tick only for a window context.
TEST_F(TSceneFaultTest, ThePressAndTheTickMakeTheRequestsTheTablesCover) {
  using TCounts = std::array<std::int64_t, 3>;
  EXPECT_EQ(RequestsDuring([&] { Press(); }), (TCounts{1, 1, 1})) << "first press";
  EXPECT_EQ(RequestsDuring([&] { Tick(); }), (TCounts{1, 0, 0})) << "tick";
  EXPECT_EQ(RequestsDuring([&] { Press(); }), (TCounts{1, 1, 0})) << "later press";
  EXPECT_EQ(Boxes, 0);
}

struct TPressFault {
  int Press;  // 1: the first press; 2: a press 120 ticks after the first
  TPlatformResource Resource;
};

void PrintTo(const TPressFault& F, std::ostream* Out) { *Out << "press " << F.Press << ", " << Name(F.Resource); }

class TPressFaultTest : public TSceneFaultTest, public ::testing::WithParamInterface<TPressFault> {};

TEST_P(TPressFaultTest, TheBoxShowsOnceOkKeepsTheStateTheStepsLeftAndTheNextPressPaints) {
  const TPressFault F = GetParam();
  const TBitmap* EarlierStore = nullptr;
  if (F.Press == 2) {
    Press();
    Tick(120);
    EarlierStore = Form1->BackgroundStore.get();
  }
  Driver.Faults().RefuseNth(F.Resource, 1);
  Press();
  ASSERT_EQ(Boxes, 1);
  EXPECT_EQ(LastText, TErrorBox::FormatText(Message(F.Resource)));

  // Steps 1 and 2 ran before any request.
  EXPECT_EQ(Form1->CloudX, 0);
  EXPECT_EQ(Form1->CloudY, CloudStartY);
  EXPECT_EQ(Form1->Timer1->Interval(), TickInterval);
  // The store is replaced at step 6, after the window context (step 3) was had.
  const bool NewStore = F.Resource != TPlatformResource::WindowContext;
  EXPECT_EQ(Form1->BackgroundStore != nullptr, NewStore || F.Press == 2);
  if (F.Press == 2 && !NewStore) {
    EXPECT_EQ(Form1->BackgroundStore.get(), EarlierStore);
  }
  // Only the first press enables the timer, at its last step.
  EXPECT_EQ(Form1->Timer1->Enabled(), F.Press == 2);

  Tick(5);
  EXPECT_EQ(Boxes, 1);
  EXPECT_EQ(Form1->CloudX, F.Press == 2 ? 5 : 0) << "ticks run exactly when the timer is enabled";

  // The next press paints the whole scene: as a first press if nothing was
  // drawn before it, otherwise as any later press.
  Press();
  EXPECT_EQ(Boxes, 1);
  const bool DrawnBefore = F.Press == 2 || F.Resource != TPlatformResource::WindowContext;
  EXPECT_TRUE(MatchesGolden(PaintBoxScreen(),
                            std::string(SKY_GOLDEN_DIR) + (DrawnBefore ? "/second-press.png" : "/first-press.png")));
  ASSERT_NE(Form1->BackgroundStore, nullptr);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  EXPECT_TRUE(RowsEqual(Form1->BackgroundStore->Canvas().Surface(), PaintBoxScreen(), 40, 100));
  const TPicture Scene = Keep(PaintBoxScreen());
  Tick(3);
  EXPECT_EQ(Form1->CloudX, 3);
  EXPECT_TRUE(ShowsSceneWithCloudAt(Scene, 2));
}

INSTANTIATE_TEST_SUITE_P(
    EveryRequest, TPressFaultTest,
    ::testing::Values(TPressFault{1, TPlatformResource::WindowContext}, TPressFault{1, TPlatformResource::BitmapContext},
                      TPressFault{1, TPlatformResource::SystemTimer}, TPressFault{2, TPlatformResource::WindowContext},
                      TPressFault{2, TPlatformResource::BitmapContext}),
    [](const ::testing::TestParamInfo<TPressFault>& I) {
      return std::string(I.param.Press == 1 ? "FirstPress" : "LaterPress") + Name(I.param.Resource);
    });

struct TTickFault {
  const char* Name;
  int TicksBefore;  // clean ticks after the press before the failing one
};

void PrintTo(const TTickFault& F, std::ostream* Out) { *Out << F.Name; }

class TTickFaultTest : public TSceneFaultTest, public ::testing::WithParamInterface<TTickFault> {};

TEST_P(TTickFaultTest, TheFailedTickChangesNothingAndTheNextOneDrawsOnFromThere) {
  Press();
  const TPicture Scene = Keep(PaintBoxScreen());
  Tick(GetParam().TicksBefore);
  const std::int32_t X = Form1->CloudX;
  const TBitmap* Store = Form1->BackgroundStore.get();
  Driver.Faults().RefuseNth(TPlatformResource::WindowContext, 1);
  Tick();
  ASSERT_EQ(Boxes, 1);
  EXPECT_EQ(LastText, TErrorBox::FormatText(Message(TPlatformResource::WindowContext)));
  EXPECT_EQ(Form1->CloudX, X) << "the failed tick ended at its first drawing";
  EXPECT_EQ(Form1->BackgroundStore.get(), Store);
  EXPECT_TRUE(Form1->Timer1->Enabled());

  Tick();
  EXPECT_EQ(Boxes, 1);
  EXPECT_TRUE(ShowsSceneWithCloudAt(Scene, X)) << "the tick after the failed one draws at " << X;
  EXPECT_EQ(Form1->CloudX, X + 1 > Form1->PaintBox1->Width() ? CloudRestartX : X + 1);

  Press();
  EXPECT_TRUE(MatchesGolden(PaintBoxScreen(), std::string(SKY_GOLDEN_DIR) + "/second-press.png"));
  EXPECT_NE(Form1->BackgroundStore, nullptr);
}

INSTANTIATE_TEST_SUITE_P(AcrossAPass, TTickFaultTest,
                         ::testing::Values(TTickFault{"FirstTick", 0}, TTickFault{"MidFirstPass", 300},
                                           TTickFault{"WrapTick", 597}, TTickFault{"MidSecondPass", 598 + 350}),
                         [](const ::testing::TestParamInfo<TTickFault>& I) { return std::string(I.param.Name); });

// Return held on the button while every press fails: its repeats go to the box
// the first press opened (it has the focus), then to the main window once the
// box is answered; none of them is a press. After the release, the next press
// opens the next box.
TEST_F(TSceneFaultTest, ReturnHeldOnAFailingButtonOpensOneBoxUntilReleased) {
  Driver.Faults().RefuseAll(TPlatformResource::WindowContext);
  THeadlessWidgetSet& Set = Driver.WidgetSet();
  const TNativeWindow& Main = *Form1->Window();
  Driver.OnErrorBox([&](TErrorBox& Box) {
    ++Boxes;
    for (int I = 0; I < 10; ++I) Set.PostKeyDown(*Box.Window(), TKey::Return);
    Driver.PostClick(Box.OkButton());
  });
  Set.PostKeyDown(Main, TKey::Return);
  Driver.ProcessMessages();
  for (int I = 0; I < 10; ++I) Set.PostKeyDown(Main, TKey::Return);
  Driver.ProcessMessages();
  EXPECT_EQ(Boxes, 1);

  Set.PostKeyUp(Main, TKey::Return);
  Set.PostKeyDown(Main, TKey::Return);
  Driver.ProcessMessages();
  EXPECT_EQ(Boxes, 2);
}

}  // namespace
