// Errors raised in handlers: the modal error box, its answers, and the faults
// the platform can inject.
#include "ControlsFixture.h"

namespace {

constexpr const char* Advice = "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";

class TErrorBoxTest : public TControlsTest {
 protected:
  // Raises Message from the next click's handler.
  void FailOnClick(const std::string& Message) {
    Probe.OnClick = [Message](TTestForm&) { throw EInvalidOperation(Message); };
  }
  int BoxesShown = 0;
  std::string Caption, Text;
};

TEST(ErrorBoxText, AddsAFullStopUnlessThereIsOneAndTellsWhatTheButtonsDo) {
  EXPECT_EQ(TErrorBox::FormatText("Boom"), std::string("Boom.") + Advice);
  EXPECT_EQ(TErrorBox::FormatText("Boom."), std::string("Boom.") + Advice);
  EXPECT_EQ(TErrorBox::FormatText(""), std::string(".") + Advice);
}

TEST_F(TErrorBoxTest, TheBoxNamesTheProgramAndShowsTheMessage) {
  FailOnClick("Something broke");
  Driver.OnErrorBox([&](TErrorBox& Box) {
    ++BoxesShown;
    Caption = Box.Caption();
    Text = Box.Text();
    const THeadlessWindow& W = Driver.Window(Box);
    EXPECT_TRUE(W.Params().CenterOnOwner);
    EXPECT_EQ(W.Params().Owner, Form1->Window());
    EXPECT_FALSE(W.Params().Sizeable);
    EXPECT_TRUE(Box.OkButton().Focused());
    Driver.PostClick(Box.OkButton());
  });
  Driver.Click(*Form1->Button1);
  EXPECT_EQ(BoxesShown, 1);
  EXPECT_EQ(Caption, "test_controls");
  EXPECT_EQ(Text, std::string("Something broke.") + Advice);
  EXPECT_EQ(Driver.WidgetSet().Windows().size(), 1u) << "the box is gone";
}

struct TAnswer {
  const char* Name;
  std::function<void(THeadlessDriver&, TErrorBox&)> Post;
  bool EndsProgram;
};

class TErrorBoxAnswerTest : public TErrorBoxTest, public ::testing::WithParamInterface<TAnswer> {};

// A timer ticks every 30 ms and its second tick fails; while the box is up
// 300 ms pass and the user clicks and types at the main window.
TEST_P(TErrorBoxAnswerTest, OkGoesOnWithoutABurstAndCancelEndsWithExitCode1) {
  StartTimer(30);
  Probe.OnTick = [](TTestForm&) {
    if (Probe.Ticks == 2) throw EOutOfResources("Tick failed");
  };
  Driver.OnErrorBox([&](TErrorBox& Box) {
    ++BoxesShown;
    Driver.WidgetSet().AdvanceClock(300ms);
    Driver.PostClick(*Form1->Button1);
    Driver.PostKey(TKey::Space, Form1);
    Driver.PostClose(*Form1);
    GetParam().Post(Driver, Box);
  });
  const int ClicksBefore = Probe.Clicks;
  Driver.Advance(600ms);
  EXPECT_EQ(BoxesShown, 1);
  EXPECT_EQ(Probe.Clicks, ClicksBefore) << "the main window took input while the box was up";
  EXPECT_EQ(Probe.TicksWhileModal, 0);
  if (GetParam().EndsProgram) {
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Application->ExitCode(), 1);
    EXPECT_EQ(Probe.TickTimes, (std::vector<TMonoTime>{30ms, 60ms}));
  } else {
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(Application->ExitCode(), 0);
    std::vector<TMonoTime> Expected{30ms, 60ms};  // the box took 60 to 360 ms
    for (TMonoTime T = 360ms; T <= 600ms; T += 30ms) Expected.push_back(T);
    EXPECT_EQ(Probe.TickTimes, Expected);
    Driver.Click(*Form1->Button1);
    EXPECT_EQ(Probe.Clicks, ClicksBefore + 1) << "input reaches the main window again";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TErrorBoxAnswerTest,
    ::testing::Values(
        TAnswer{"OkButton", [](THeadlessDriver& D, TErrorBox& B) { D.PostClick(B.OkButton()); }, false},
        TAnswer{"Return", [](THeadlessDriver& D, TErrorBox&) { D.PostKey(TKey::Return); }, false},
        TAnswer{"CloseBox", [](THeadlessDriver& D, TErrorBox& B) { D.PostClose(B); }, false},
        TAnswer{"CancelButton", [](THeadlessDriver& D, TErrorBox& B) { D.PostClick(B.CancelButton()); }, true},
        TAnswer{"Escape", [](THeadlessDriver& D, TErrorBox&) { D.PostKey(TKey::Escape); }, true}),
    [](const ::testing::TestParamInfo<TAnswer>& I) { return std::string(I.param.Name); });

TEST_F(TErrorBoxTest, CancelEndsRunWithExitCode1) {
  FailOnClick("Fatal");
  Driver.OnErrorBox([&](TErrorBox& Box) { Driver.PostClick(Box.CancelButton()); });
  Driver.PostClick(*Form1->Button1);
  Application->Run();
  EXPECT_EQ(Application->ExitCode(), 1);
  EXPECT_TRUE(Probe.Destroyed);
}

TEST_F(TErrorBoxTest, AnUnansweredBoxFailsLoudlyInsteadOfHanging) {
  FailOnClick("Nobody answers");
  EXPECT_THROW(Driver.Click(*Form1->Button1), std::logic_error);
  EXPECT_EQ(Application->ModalForm(), nullptr);
  EXPECT_EQ(Driver.WidgetSet().Windows().size(), 1u);
}

TEST_F(TErrorBoxTest, ARefusedWindowContextIsReportedForThePaintBox) {
  Probe.OnClick = [](TTestForm& F) {
    F.PaintBox1->Canvas().FillRect({0, 0, 10, 10});
    F.PaintBox1->Canvas().FillRect({10, 10, 20, 20});
  };
  Driver.OnErrorBox([&](TErrorBox& Box) {
    Text = Box.Text();
    Driver.PostClick(Box.OkButton());
  });
  Driver.Click(*Form1->Button1);
  const std::int64_t Granted = Driver.Faults().Requests(TPlatformResource::WindowContext);
  EXPECT_EQ(Granted, 1) << "one context for the whole handler";
  EXPECT_TRUE(Text.empty());

  Driver.Faults().RefuseNth(TPlatformResource::WindowContext, 1);
  Driver.Click(*Form1->Button1);
  EXPECT_EQ(Text, std::string("Error creating device context for PaintBox1.TPaintBox.") + Advice);
  EXPECT_EQ(Driver.Faults().Requests(TPlatformResource::WindowContext), Granted + 1)
      << "the handler ended at its first drawing";

  Text.clear();
  Driver.Click(*Form1->Button1);
  EXPECT_TRUE(Text.empty()) << "the next dispatch gets a context again";
}

TEST_F(TErrorBoxTest, ARefusedTimerIsReportedAndALaterEnableWorks) {
  Driver.Faults().RefuseAll(TPlatformResource::SystemTimer);
  Driver.OnErrorBox([&](TErrorBox& Box) {
    Text = Box.Text();
    Driver.PostClick(Box.OkButton());
  });
  StartTimer(30);
  EXPECT_EQ(Text, std::string("No timers available.") + Advice);
  EXPECT_FALSE(Form1->Timer1->Enabled());
  Driver.Advance(100ms);
  EXPECT_EQ(Probe.Ticks, 0);

  Driver.Faults().GrantAll(TPlatformResource::SystemTimer);
  StartTimer(30);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  Driver.Advance(30ms);
  EXPECT_EQ(Probe.Ticks, 1);
}

TEST_F(TErrorBoxTest, TheBoxShowsItsIconTextAndButtons) {
  FailOnClick("Drawn");
  Driver.OnErrorBox([&](TErrorBox& Box) {
    const THeadlessWindow& W = Driver.Window(Box);
    EXPECT_EQ(W.Pixel(12 + 16, 12 + 4), RGBToColor(0xE8, 0x11, 0x23)) << "the red disc";
    EXPECT_EQ(W.Pixel(12 + 10, 12 + 10), clWhite) << "the white cross";
    const TButton& Ok = Box.OkButton();
    EXPECT_NE(W.Pixel(Ok.Left() + 1, Ok.Top() + 1), clBtnFace);
    Driver.PostClick(Box.OkButton());
  });
  Driver.Click(*Form1->Button1);
}

}  // namespace
