// What the program's window and the error box are to assistive technology, as
// the headless widget set keeps the tree: roles, names, states and bounds, the
// button's action doing what a click does, and the change notices.
#include <optional>
#include <string>

#include "SceneFixture.h"
#include "tests/support/GoldenImage.h"
#include "toolkit/base/ProgramName.h"
#include "toolkit/controls/ErrorBox.h"

namespace {

using TKind = TWindowEvent::TKind;

class TAccessibilityTest : public TSceneTest {
 protected:
  THeadlessWindow& Window() { return Driver.Window(*Form1); }
  TAccessibleNode Tree() {
    const std::optional<TAccessibleNode> T = Window().AccessibleTree();
    EXPECT_TRUE(T) << "the window has no accessible tree";
    return T.value_or(TAccessibleNode{});
  }
  void Post(TForm& Form, TKind Kind) {
    TWindowEvent E;
    E.Kind = Kind;
    Driver.WidgetSet().Post(*Form.Window(), E);
    Driver.ProcessMessages();
  }
  static TRect ScreenRect(const TForm& Form, const TControl& C) {
    return {Form.Left() + C.Left(), Form.Top() + C.Top(), Form.Left() + C.Left() + C.Width(),
            Form.Top() + C.Top() + C.Height()};
  }
};

TEST_F(TAccessibilityTest, TheWindowIsAFrameHoldingTheCanvasAndTheFocusedButton) {
  Post(*Form1, TKind::FocusGained);
  const TAccessibleNode Frame = Tree();
  EXPECT_EQ(Frame.Role, TAccessibleRole::Frame);
  EXPECT_EQ(Frame.Name, "Form1");
  EXPECT_EQ(Frame.States, asEnabled | asVisible | asShowing | asActive | asResizable);
  EXPECT_EQ(Frame.ScreenBounds,
            (TRect{Form1->Left(), Form1->Top(), Form1->Left() + Form1->ClientWidth(), Form1->Top() + Form1->ClientHeight()}));
  // In the layout's order.
  ASSERT_EQ(Frame.Children.size(), 2u);
  const TAccessibleNode& Canvas = Frame.Children[1];
  EXPECT_EQ(Canvas.Role, TAccessibleRole::Canvas);
  EXPECT_EQ(Canvas.Name, "PaintBox1");
  EXPECT_EQ(Canvas.States, asEnabled | asVisible | asShowing);
  EXPECT_EQ(Canvas.ScreenBounds, ScreenRect(*Form1, *Form1->PaintBox1));
  EXPECT_TRUE(Canvas.Actions.empty());
  const TAccessibleNode& Button = Frame.Children[0];
  EXPECT_EQ(Button.Role, TAccessibleRole::PushButton);
  EXPECT_EQ(Button.Name, "Button1");
  EXPECT_EQ(Button.States, asEnabled | asVisible | asShowing | asFocusable | asFocused);
  EXPECT_EQ(Button.ScreenBounds, ScreenRect(*Form1, *Form1->Button1));
  EXPECT_EQ(Button.Actions, std::vector<std::string>{"click"});

  // The window losing the focus: it is no longer active, nor the button focused,
  // and the window heard of both.
  const std::size_t Before = Window().AccessibleChanges().size();
  Post(*Form1, TKind::FocusLost);
  const TAccessibleNode Inactive = Tree();
  EXPECT_EQ(Inactive.States & asActive, 0u);
  EXPECT_EQ(Inactive.Children[0].States & asFocused, 0u);
  const std::vector<THeadlessWindow::TChangeNotice> Notices(Window().AccessibleChanges().begin() + long(Before),
                                                              Window().AccessibleChanges().end());
  EXPECT_EQ(Notices, (std::vector<THeadlessWindow::TChangeNotice>{
                         {Form1->AccessibleId(), TAccessibleChange::States},
                         {Form1->Button1->AccessibleId(), TAccessibleChange::States}}));
}

TEST_F(TAccessibilityTest, ResizingMovesTheBoundsAndIsNoticed) {
  Driver.WidgetSet().PostResize(*Form1->Window(), 500, 300);
  Driver.ProcessMessages();
  EXPECT_EQ(Tree().ScreenBounds, (TRect{Form1->Left(), Form1->Top(), Form1->Left() + 500, Form1->Top() + 300}));
  const auto& Notices = Window().AccessibleChanges();
  ASSERT_FALSE(Notices.empty());
  EXPECT_EQ(Notices.back(), (THeadlessWindow::TChangeNotice{Form1->AccessibleId(), TAccessibleChange::Bounds}));
}

// The action runs the click handler: the scene appears, exactly as after a click.
TEST_F(TAccessibilityTest, TheButtonsActionPaintsTheSceneAsAClickDoes) {
  ASSERT_TRUE(Driver.WidgetSet().PostAccessibleAction(*Form1->Window(), Form1->Button1->AccessibleId(), 0));
  Driver.ProcessMessages();
  EXPECT_TRUE(MatchesGolden(PaintBoxScreen(), std::string(SKY_GOLDEN_DIR) + "/first-press.png"));
}

// Requests that name nothing, an action the object lacks, or an object of
// another window do nothing; a flood is cut at the limit, and what was taken
// is each run.
TEST_F(TAccessibilityTest, BadRequestsDoNothingAndAFloodIsCutAtTheLimit) {
  int Clicks = 0;
  Form1->Button1->OnClick = [&](TObject*) { ++Clicks; };
  THeadlessWidgetSet& Set = Driver.WidgetSet();
  const TNativeWindow& W = *Form1->Window();
  EXPECT_TRUE(Set.PostAccessibleAction(W, 0, 0));
  EXPECT_TRUE(Set.PostAccessibleAction(W, Form1->Button1->AccessibleId(), 1));
  EXPECT_TRUE(Set.PostAccessibleAction(W, Form1->Button1->AccessibleId(), -1));
  EXPECT_TRUE(Set.PostAccessibleAction(W, Form1->PaintBox1->AccessibleId(), 0));
  EXPECT_TRUE(Set.PostAccessibleAction(W, Form1->AccessibleId(), 0));
  EXPECT_TRUE(Set.PostAccessibleFocus(W, Form1->PaintBox1->AccessibleId()));
  Driver.ProcessMessages();
  EXPECT_EQ(Clicks, 0);
  EXPECT_TRUE(Form1->Button1->Focused());
  int Taken = 0;
  for (std::size_t I = 0; I < MaxAccessibleRequests + 10; ++I)
    Taken += Set.PostAccessibleAction(W, Form1->Button1->AccessibleId(), 0);
  EXPECT_EQ(Taken, int(MaxAccessibleRequests));
  Driver.ProcessMessages();
  EXPECT_EQ(Clicks, Taken);
}

// The error box: a dialog named by its caption, its whole text as a label (only
// there, so that a screen reader says it once), OK focused, and the buttons'
// actions answering as their keys do; the main window's button takes no action
// meanwhile.
TEST_F(TAccessibilityTest, TheErrorBoxReadsAndItsButtonsActionsAnswerIt) {
  const TNotifyEvent Press1 = Form1->Button1->OnClick;
  for (const bool Cancel : {false, true}) {
    SCOPED_TRACE(Cancel ? "Cancel" : "OK");
    Form1->Button1->OnClick = Press1;
    std::optional<TAccessibleNode> Box;
    int MainClicks = 0;
    Driver.OnErrorBox([&](TErrorBox& ErrorBox) {
      THeadlessWindow& W = Driver.Window(ErrorBox);
      TWindowEvent Focus;
      Focus.Kind = TKind::FocusGained;
      Driver.WidgetSet().Post(*ErrorBox.Window(), Focus);
      Driver.WidgetSet().PostAccessibleAction(*Form1->Window(), Form1->Button1->AccessibleId(), 0);
      TButton& Answer = Cancel ? ErrorBox.CancelButton() : ErrorBox.OkButton();
      Driver.WidgetSet().PostAccessibleAction(W, Answer.AccessibleId(), 0);
      // Read once the focus has come, before the answer is taken.
      ErrorBox.OkButton().OnClick = ErrorBox.CancelButton().OnClick = [&, Saved = Answer.OnClick](TObject* Sender) {
        Box = W.AccessibleTree();
        Saved(Sender);
      };
      Form1->Button1->OnClick = [&](TObject*) { ++MainClicks; };
    });
    Driver.Faults().RefuseNth(TPlatformResource::WindowContext, 1);
    Press();
    ASSERT_TRUE(Box) << "the answer's action never ran";
    EXPECT_EQ(Box->Role, TAccessibleRole::Dialog);
    EXPECT_EQ(Box->Name, ProgramName());
    const std::string Text = "Error creating device context for PaintBox1.TPaintBox.\n\nPress OK to ignore and risk "
                             "data corruption.\nPress Cancel to kill the program.";
    EXPECT_EQ(Box->Description, "");
    EXPECT_EQ(Box->States, asEnabled | asVisible | asShowing | asActive | asModal);
    ASSERT_EQ(Box->Children.size(), 4u);
    EXPECT_EQ(Box->Children[0].Role, TAccessibleRole::Label);
    EXPECT_EQ(Box->Children[0].Name, Text);
    EXPECT_EQ(Box->Children[1].Role, TAccessibleRole::Icon);
    EXPECT_EQ(Box->Children[2].Role, TAccessibleRole::PushButton);
    EXPECT_EQ(Box->Children[2].Name, "OK");
    EXPECT_EQ(Box->Children[2].States & asFocused, asFocused);
    EXPECT_EQ(Box->Children[3].Name, "Cancel");
    EXPECT_EQ(Box->Children[3].States & asFocused, 0u);
    EXPECT_EQ(MainClicks, 0) << "the main window took an action while the box was up";
    EXPECT_EQ(Application->Terminated(), Cancel);
    EXPECT_EQ(Application->ExitCode(), Cancel ? 1 : 0);
  }
}

}  // namespace
