// Clicks by mouse and keyboard: once per press, cancelled by dragging out.
#include "ControlsFixture.h"

namespace {

// Gives the tests the button's centre in window coordinates and direct access to the event queue.
// Events posted through Set() take effect only when Driver.ProcessMessages() runs, so state,
// clicks and pixels are checked after it.
class TButtonTest : public TControlsTest {
 protected:
  const TNativeWindow& W() { return *Form1->Window(); }
  std::int32_t CentreX() { return Form1->Button1->Left() + Form1->Button1->Width() / 2; }
  std::int32_t CentreY() { return Form1->Button1->Top() + Form1->Button1->Height() / 2; }
  THeadlessWidgetSet& Set() { return Driver.WidgetSet(); }
  // A key event past the widget set's keyboard, as one that failed to filter
  // repeats and stale releases would deliver it.
  void PostUnfiltered(TWindowEvent::TKind Kind, TKey Key) {
    // Kind and Key alone are set; the other members keep the event's defaults.
    TWindowEvent E;
    E.Kind = Kind;
    E.Key = Key;
    Set().Post(W(), E);
  }
};

// The focus comes from SetUp alone, which creates and shows the form. The keyboard tests below
// rely on it when they send keys without focusing the button first.
TEST_F(TButtonTest, ShowingTheMainFormFocusesTheFirstControlInTabOrder) {
  EXPECT_TRUE(Form1->Button1->Focused());
}

// The counts add up over the three presses, so each check also shows that the press before it left
// no late click behind.
TEST_F(TButtonTest, EachWayOfPressingClicksOnce) {
  Driver.Click(*Form1->Button1);
  EXPECT_EQ(Probe.Clicks, 1) << "mouse";
  Driver.Key(TKey::Space);
  EXPECT_EQ(Probe.Clicks, 2) << "Space";
  Driver.Key(TKey::Return);
  EXPECT_EQ(Probe.Clicks, 3) << "Return";
}

TEST_F(TButtonTest, SpacePushesOnKeyDownAndClicksOnKeyUp) {
  Set().PostKeyDown(W(), TKey::Space);
  Driver.ProcessMessages();
  EXPECT_TRUE(Form1->Button1->Pushed());
  EXPECT_EQ(Probe.Clicks, 0);
  // A second key-down with no key-up between them stands for a repeat while Space is held; it must
  // neither click nor end the push.
  PostUnfiltered(TWindowEvent::TKind::KeyDown, TKey::Space);
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 0);
  Set().PostKeyUp(W(), TKey::Space);
  Driver.ProcessMessages();
  EXPECT_FALSE(Form1->Button1->Pushed());
  EXPECT_EQ(Probe.Clicks, 1);
}

TEST_F(TButtonTest, ReturnClicksOnKeyDownOncePerPress) {
  Set().PostKeyDown(W(), TKey::Return);
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 1);
  // Repeat and release are handled together, and the count must stay at 1: a click on either of
  // them would make it 2.
  PostUnfiltered(TWindowEvent::TKind::KeyDown, TKey::Return);
  Set().PostKeyUp(W(), TKey::Return);
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 1);
}

TEST_F(TButtonTest, KeysReachOnlyAFocusedButton) {
  // With no active control the two keys have no button to go to. Tab then starts from nothing and
  // lands on the button, after which the same Space key clicks.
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
  Set().PostMouseDown(W(), CentreX(), CentreY());
  // The move leaves the button only while it is at most 200 pixels wide, as it starts from the
  // centre.
  Set().PostMouseMove(W(), CentreX() + 100, CentreY());
  Driver.ProcessMessages();
  EXPECT_FALSE(Form1->Button1->Pushed());
  Set().PostMouseUp(W(), CentreX() + 100, CentreY());
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 0) << "released outside";

  // The first drag left the count at 0, so the 1 expected below can come only from this second
  // press, which goes out and back before its release.
  Set().PostMouseDown(W(), CentreX(), CentreY());
  Set().PostMouseMove(W(), CentreX() + 100, CentreY());
  Set().PostMouseMove(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  EXPECT_TRUE(Form1->Button1->Pushed());
  Set().PostMouseUp(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 1) << "dragged back in";
}

TEST_F(TButtonTest, OnlyALeftPressThatStartedOnTheButtonClicks) {
  Set().PostMouseDown(W(), CentreX(), CentreY(), TMouseButton::Right);
  Set().PostMouseUp(W(), CentreX(), CentreY(), TMouseButton::Right);
  // This left press belongs to the form, so bringing the pointer over the button and releasing
  // there must not count as a click. The point (5, 5) has to stay clear of the button for this to
  // hold.
  Set().PostMouseDown(W(), 5, 5);  // on the form, not the button
  Set().PostMouseMove(W(), CentreX(), CentreY());
  Set().PostMouseUp(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 0);
}

// The right button pressed and released while the left one holds the button:
// the left press keeps the mouse, and its own release clicks.
TEST_F(TButtonTest, AnotherButtonsReleaseLeavesTheHeldPressItsClick) {
  Set().PostMouseDown(W(), CentreX(), CentreY());
  Set().PostMouseDown(W(), CentreX(), CentreY(), TMouseButton::Right);
  Set().PostMouseUp(W(), CentreX(), CentreY(), TMouseButton::Right);
  Driver.ProcessMessages();
  // Checked between the two releases: had the right one ended the press, the button would be up
  // here and the left release would find nothing to click.
  EXPECT_TRUE(Form1->Button1->Pushed());
  Set().PostMouseUp(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 1);
  EXPECT_FALSE(Form1->Button1->Pushed());
}

// A press at the centre released one pixel beyond each edge, or on the edge's
// last pixel inside, without a move in between: only the button's own pixels click.
TEST_F(TButtonTest, OnlyAReleaseOnTheButtonsOwnPixelsClicks) {
  const TButton& B = *Form1->Button1;
  // R and Bo are the last column and row inside the button. With Left 100 and Width 75, R is 174,
  // and R + 1 = 175 is the first column outside.
  const std::int32_t L = B.Left(), T = B.Top(), R = B.Left() + B.Width() - 1, Bo = B.Top() + B.Height() - 1;
  struct TRelease {
    const char* Name;
    std::int32_t X, Y;
    bool Clicks;
  };
  // The left, top, right and bottom edges each have a case just outside and one just inside, so a
  // hit test that is off by one pixel in either direction fails one of them.
  const TRelease Cases[] = {
      {"PastTheLeftEdge", L - 1, CentreY(), false},   {"PastTheTopEdge", CentreX(), T - 1, false},
      {"PastTheRightEdge", R + 1, CentreY(), false},  {"PastTheBottomEdge", CentreX(), Bo + 1, false},
      {"PastTheTopLeftCorner", L - 1, T - 1, false},  {"OnTheLeftEdge", L, CentreY(), true},
      {"OnTheTopEdge", CentreX(), T, true},           {"OnTheRightEdge", R, CentreY(), true},
      {"OnTheBottomEdge", CentreX(), Bo, true},       {"OnTheTopLeftCorner", L, T, true},
      {"OnTheBottomRightCorner", R, Bo, true},
  };
  for (const TRelease& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Clicks are counted from here, so a wrong result in one case does not spoil the cases after
    // it.
    const int Before = Probe.Clicks;
    Set().PostMouseDown(W(), CentreX(), CentreY());
    // No move has told the button that the pointer left, so the decision has to come from the
    // coordinates of the release itself.
    Set().PostMouseUp(W(), C.X, C.Y);
    Driver.ProcessMessages();
    EXPECT_EQ(Probe.Clicks - Before, C.Clicks ? 1 : 0);
    // The button comes up whether or not the release clicked; otherwise the next case would start
    // from a pushed button.
    EXPECT_FALSE(Form1->Button1->Pushed());
  }
}

// The right button neither pushes nor clicks, in state or in pixels.
TEST_F(TButtonTest, ARightPressLeavesTheButtonAsItLooked) {
  const std::int32_t X = Form1->Button1->Left() + 1, Y = Form1->Button1->Top() + 1;
  // The pointer is brought over the button first, so that the hover look is already there and a
  // later change of the pixel can come only from the right button.
  Set().PostMouseMove(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  const TColor Hot = MainWindow().Pixel(X, Y);
  Set().PostMouseDown(W(), CentreX(), CentreY(), TMouseButton::Right);
  Driver.ProcessMessages();
  EXPECT_FALSE(Form1->Button1->Pushed()) << "while held";
  EXPECT_EQ(MainWindow().Pixel(X, Y), Hot) << "while held";
  Set().PostMouseUp(W(), CentreX(), CentreY(), TMouseButton::Right);
  Driver.ProcessMessages();
  EXPECT_FALSE(Form1->Button1->Pushed()) << "released";
  EXPECT_EQ(MainWindow().Pixel(X, Y), Hot) << "released";
  EXPECT_EQ(Probe.Clicks, 0);
  // Shows that the right press left nothing behind, such as a held mouse, that would block the
  // next left press.
  Driver.Click(*Form1->Button1);
  EXPECT_EQ(Probe.Clicks, 1) << "a left click still works";
}

// Space held on one button while Tab moves the focus to another: the first
// comes back up without a click, and the release clicks neither.
TEST_F(TButtonTest, MovingTheFocusAwayForgetsAHeldSpace) {
  // The form owns the new button and destroys it, so the test does not delete it.
  auto* Other = new TButton(Form1);
  Other->SetName("Other");
  Other->SetBounds(100, 424, 75, 25);
  int OtherClicks = 0;
  Other->OnClick = [&](TObject*) { ++OtherClicks; };
  Other->SetParent(Form1);
  Driver.ProcessMessages();
  const std::int32_t X = Form1->Button1->Left() + 1, Y = Form1->Button1->Top() + 1;
  Set().PostKeyDown(W(), TKey::Space);
  Driver.ProcessMessages();
  ASSERT_TRUE(Form1->Button1->Pushed());
  const TColor Pushed = MainWindow().Pixel(X, Y);
  // Space is still down here; Tab takes the focus to Other, and Button1 has to drop its push at
  // that moment, before the key is released.
  Set().PostKeyDown(W(), TKey::Tab);
  Set().PostKeyUp(W(), TKey::Tab);
  Driver.ProcessMessages();
  ASSERT_TRUE(Other->Focused());
  EXPECT_FALSE(Form1->Button1->Pushed());
  EXPECT_NE(MainWindow().Pixel(X, Y), Pushed) << "still drawn pushed";
  EXPECT_FALSE(Other->Pushed());
  // This release reaches Other, which never saw the key go down, so it must not click there
  // either.
  Set().PostKeyUp(W(), TKey::Space);
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 0);
  EXPECT_EQ(OtherClicks, 0);
  EXPECT_FALSE(Form1->Button1->Pushed());
}

TEST_F(TButtonTest, LosingTheWindowFocusForgetsAHeldSpace) {
  Set().PostKeyDown(W(), TKey::Space);
  // The focus loss is queued between press and release, and the events are handled in that order
  // by the single ProcessMessages below.
  Set().PostFocusLost(W());
  // Posted past the widget set's keyboard, so that the button itself has to ignore a release whose
  // press it has forgotten.
  PostUnfiltered(TWindowEvent::TKind::KeyUp, TKey::Space);
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 0);
  EXPECT_FALSE(Form1->Button1->Pushed());
}

// Each state paints a different face, so a look that fails to follow the
// state shows in the pixels.
TEST_F(TButtonTest, NormalHotAndPushedLooksDiffer) {
  const std::int32_t X = Form1->Button1->Left() + 1, Y = Form1->Button1->Top() + 1;
  // Without the focus, the three samples differ by hover and push alone.
  Form1->SetActiveControl(nullptr);
  Driver.ProcessMessages();
  const TColor Normal = MainWindow().Pixel(X, Y);
  Set().PostMouseMove(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  const TColor Hot = MainWindow().Pixel(X, Y);
  Set().PostMouseDown(W(), CentreX(), CentreY());
  Driver.ProcessMessages();
  const TColor Pushed = MainWindow().Pixel(X, Y);
  EXPECT_NE(Normal, Hot);
  EXPECT_NE(Hot, Pushed);
  EXPECT_NE(Normal, Pushed);
  // The sampled point really lies on the button's face and not on the form's background.
  EXPECT_NE(Normal, ColorToRGB(clBtnFace));
  Set().PostMouseUp(W(), CentreX(), CentreY());
  // Releasing alone would leave the pointer over the button and the hover look in place; the leave
  // event is what brings back the normal one.
  Set().PostMouseLeave(W());
  Driver.ProcessMessages();
  EXPECT_EQ(MainWindow().Pixel(X, Y), Normal);
}

TEST_F(TButtonTest, AFocusedButtonShowsAFocusRectangle) {
  const std::int32_t X = Form1->Button1->Left() + 3, Y = Form1->Button1->Top() + 3;  // its corner
  // Sampled while the button still has the focus it got when the form was shown.
  const TColor Focused = MainWindow().Pixel(X, Y);
  Form1->SetActiveControl(nullptr);
  Driver.ProcessMessages();
  EXPECT_NE(MainWindow().Pixel(X, Y), Focused);
}

}  // namespace
