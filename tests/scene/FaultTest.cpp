// Platform errors on the scene's roads: the error box with its exact text, the
// steps after the failing one not run, and the program going on after OK.
#include <optional>
#include <string>

#include "SceneFixture.h"
#include "tests/support/GoldenImage.h"
#include "toolkit/controls/ErrorBox.h"

namespace {

struct TSeenBox {
  std::string Caption;
  std::string Text;
};

class TFaultTest : public TSceneTest {
 protected:
  void SetUp() override {
    TSceneTest::SetUp();
    Driver.OnErrorBox([this](TErrorBox& Box) {
      Seen = TSeenBox{Box.Caption(), Box.Text()};
      if (AnswerCancel)
        Driver.PostClick(Box.CancelButton());
      else
        Driver.PostClick(Box.OkButton());
    });
  }
  static std::string Expected(const std::string& Message) {
    return Message + ".\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";
  }

  std::optional<TSeenBox> Seen;
  bool AnswerCancel = false;
};

TEST_F(TFaultTest, NoWindowContextAtThePressStopsBeforeTheSky) {
  Driver.Faults().RefuseNth(TPlatformResource::WindowContext, 1);
  Press();
  ASSERT_TRUE(Seen);
  EXPECT_EQ(Seen->Caption, "test_scene");
  EXPECT_EQ(Seen->Text, Expected("Error creating device context for PaintBox1.TPaintBox"));
  EXPECT_EQ(Form1->CloudY, 50);
  EXPECT_EQ(Form1->Timer1->Interval(), TickInterval);
  EXPECT_EQ(Form1->BackgroundStore, nullptr);
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_EQ(PaintBoxPixel(300, 200), ColorToRGB(clBtnFace));

  Press();  // OK went back to the loop: the next press paints the whole scene
  EXPECT_TRUE(MatchesGolden(PaintBoxScreen(), std::string(SKY_GOLDEN_DIR) + "/first-press.png"));
  EXPECT_TRUE(Form1->Timer1->Enabled());
}

TEST_F(TFaultTest, NoStoreContextFailsAtTheFirstCopyIntoIt) {
  Driver.Faults().RefuseNth(TPlatformResource::BitmapContext, 1);
  Press();
  ASSERT_TRUE(Seen);
  EXPECT_EQ(Seen->Text, Expected("Canvas does not allow drawing"));
  ASSERT_NE(Form1->BackgroundStore, nullptr);
  EXPECT_EQ(Form1->BandRect, Rect(0, 40, 597, 140));
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_EQ(PaintBoxPixel(300, 200), clBlue);

  Seen.reset();
  Press();
  EXPECT_FALSE(Seen);
  EXPECT_TRUE(RowsEqual(Form1->BackgroundStore->Canvas().Surface(), PaintBoxScreen(), 40, 100));
  EXPECT_TRUE(Form1->Timer1->Enabled());
}

TEST_F(TFaultTest, NoTimerLeavesItDisabledAndTheNextPressStartsIt) {
  Driver.Faults().RefuseNth(TPlatformResource::SystemTimer, 1);
  Press();
  ASSERT_TRUE(Seen);
  EXPECT_EQ(Seen->Text, Expected("No timers available"));
  EXPECT_FALSE(Form1->Timer1->Enabled());
  Tick(10);
  EXPECT_EQ(Form1->CloudX, 0);

  Press();
  Tick(10);
  EXPECT_EQ(Form1->CloudX, 10);
}

TEST_F(TFaultTest, NoWindowContextAtATickSkipsThatTickOnly) {
  Press();
  Tick(5);
  Driver.Faults().RefuseNth(TPlatformResource::WindowContext, 1);
  Tick();
  ASSERT_TRUE(Seen);
  EXPECT_EQ(Seen->Text, Expected("Error creating device context for PaintBox1.TPaintBox"));
  EXPECT_EQ(Form1->CloudX, 5);
  Tick(3);
  EXPECT_EQ(Form1->CloudX, 8);
}

// Return held on the button while every press fails: its repeats go to the box
// the first press opened (it has the focus), then to the main window once the
// box is answered; none of them is a press. After the release, the next press
// opens the next box.
TEST_F(TFaultTest, ReturnHeldOnAFailingButtonOpensOneBoxUntilReleased) {
  Driver.Faults().RefuseAll(TPlatformResource::WindowContext);
  THeadlessWidgetSet& Set = Driver.WidgetSet();
  const TNativeWindow& Main = *Form1->Window();
  int Boxes = 0;
  Driver.OnErrorBox([&](TErrorBox& Box) {
    ++Boxes;
    for (int I = 0; I < 10; ++I) Set.KeyDown(*Box.Window(), TKey::Return);
    Driver.PostClick(Box.OkButton());
  });
  Set.KeyDown(Main, TKey::Return);
  Driver.ProcessMessages();
  for (int I = 0; I < 10; ++I) Set.KeyDown(Main, TKey::Return);
  Driver.ProcessMessages();
  EXPECT_EQ(Boxes, 1);

  Set.KeyUp(Main, TKey::Return);
  Set.KeyDown(Main, TKey::Return);
  Driver.ProcessMessages();
  EXPECT_EQ(Boxes, 2);
}

TEST_F(TFaultTest, CancelEndsTheProgramWithExitCodeOne) {
  AnswerCancel = true;
  Driver.Faults().RefuseNth(TPlatformResource::BitmapContext, 1);
  Press();
  ASSERT_TRUE(Seen);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Application->ExitCode(), 1);
}

}  // namespace
