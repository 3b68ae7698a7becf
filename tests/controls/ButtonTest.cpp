// Clicks by mouse and keyboard: once per press, cancelled by dragging out.
#include "ControlsFixture.h"

namespace {

class TButtonTest : public TControlsTest {
 protected:
  const TNativeWindow& W() { return *Form1->Window(); }
  std::int32_t CentreX() { return Form1->Button1->Left() + Form1->Button1->Width() / 2; }
  std::int32_t CentreY() { return Form1->Button1->Top() + Form1->Button1->Height() / 2; }
  THeadlessWidgetSet& Set() { return Driver.WidgetSet(); }
  // A key event past the widget set's keyboard, as one that failed to filter
  // repeats and stale releases would deliver it.
  void PostUnfiltered(TWindowEvent::TKind Kind, TKey Key) {
    TWindowEvent E;
    E.Kind = Kind;
    E.Key = Key;
    Set().Post(W(), E);
  }
};

TEST_F(TButtonTest, ShowingTheMainFormFocusesTheFirstControlInTabOrder) {
  EXPECT_TRUE(Form1->Button1->Focused());
}

TEST_F(TButtonTest, EachWayOfPressingClicksOnce) {
  Driver.Click(*Form1->Button1);
  EXPECT_EQ(Probe.Clicks, 1) << "mouse";
  Driver.Key(TKey::Space);
  EXPECT_EQ(Probe.Clicks, 2) << "Space";
  Driver.Key(TKey::Return);
  EXPECT_EQ(Probe.Clicks, 3) << "Return";
}

TEST_F(TButtonTest, SpacePushesOnKeyDownAndClicksOnKeyUp) {
  Set().KeyDown(W(), TKey::Space);
  Driver.ProcessMessages();
  EXPECT_TRUE(Form1->Button1->Pushed());
  EXPECT_EQ(Probe.Clicks, 0);
  PostUnfiltered(TWindowEvent::TKind::KeyDown, TKey::Space);
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 0);
  Set().KeyUp(W(), TKey::Space);
  Driver.ProcessMessages();
  EXPECT_FALSE(Form1->Button1->Pushed());
  EXPECT_EQ(Probe.Clicks, 1);
}

TEST_F(TButtonTest, ReturnClicksOnKeyDownOncePerPress) {
  Set().KeyDown(W(), TKey::Return);
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 1);
  PostUnfiltered(TWindowEvent::TKind::KeyDown, TKey::Return);
  Set().KeyUp(W(), TKey::Return);
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 1);
}

TEST_F(TButtonTest, KeysReachOnlyAFocusedButton) {
  Form1->SetActiveControl(nullptr);
  Driver.Key(TKey::Space);
  Driver.Key(TKey::Return);
  EXPECT_EQ(Probe.Clicks, 0);
  Driver.Key(TKey::Tab);
  EXPECT_TRUE(Form1->Button1->Focused());
  Driver.Key(TKey::Space);
  EXPECT_EQ(Probe.Clicks, 1);
}

TEST_F(TButtonTest, DraggingOutCancelsAndDraggingBackInRearms) {
  Set().MouseDown(W(), CentreX(), CentreY());
  Set().MouseMove(W(), CentreX() + 100, CentreY());
  Driver.ProcessMessages();
  EXPECT_FALSE(Form1->Button1->Pushed());
  Set().MouseUp(W(), CentreX() + 100, CentreY());
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 0) << "released outside";

  Set().MouseDown(W(), CentreX(), CentreY());
  Set().MouseMove(W(), CentreX() + 100, CentreY());
  Set().MouseMove(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  EXPECT_TRUE(Form1->Button1->Pushed());
  Set().MouseUp(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 1) << "dragged back in";
}

TEST_F(TButtonTest, OnlyALeftPressThatStartedOnTheButtonClicks) {
  Set().MouseDown(W(), CentreX(), CentreY(), TMouseButton::Right);
  Set().MouseUp(W(), CentreX(), CentreY(), TMouseButton::Right);
  Set().MouseDown(W(), 5, 5);  // on the form, not the button
  Set().MouseMove(W(), CentreX(), CentreY());
  Set().MouseUp(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 0);
}

TEST_F(TButtonTest, LosingTheWindowFocusForgetsAHeldSpace) {
  Set().KeyDown(W(), TKey::Space);
  Set().FocusOut(W());
  PostUnfiltered(TWindowEvent::TKind::KeyUp, TKey::Space);
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 0);
  EXPECT_FALSE(Form1->Button1->Pushed());
}

// Each state paints a different face, so a look that fails to follow the
// state shows in the pixels.
TEST_F(TButtonTest, NormalHotAndPushedLooksDiffer) {
  const std::int32_t X = Form1->Button1->Left() + 1, Y = Form1->Button1->Top() + 1;
  Form1->SetActiveControl(nullptr);
  Driver.ProcessMessages();
  const TColor Normal = MainWindow().Pixel(X, Y);
  Set().MouseMove(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  const TColor Hot = MainWindow().Pixel(X, Y);
  Set().MouseDown(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  const TColor Pushed = MainWindow().Pixel(X, Y);
  EXPECT_NE(Normal, Hot);
  EXPECT_NE(Hot, Pushed);
  EXPECT_NE(Normal, Pushed);
  EXPECT_NE(Normal, clBtnFace);
  Set().MouseUp(W(), CentreX(), CentreY());
  Set().MouseLeave(W());
  Driver.ProcessMessages();
  EXPECT_EQ(MainWindow().Pixel(X, Y), Normal);
}

TEST_F(TButtonTest, AFocusedButtonShowsAFocusRectangle) {
  const std::int32_t X = Form1->Button1->Left() + 3, Y = Form1->Button1->Top() + 3;  // its corner
  const TColor Focused = MainWindow().Pixel(X, Y);
  Form1->SetActiveControl(nullptr);
  Driver.ProcessMessages();
  EXPECT_NE(MainWindow().Pixel(X, Y), Focused);
}

}  // namespace
