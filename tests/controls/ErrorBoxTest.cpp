// Errors raised in handlers: the modal error box, its answers, and the faults
// the platform can inject.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ControlsFixture.h"

#include <cstdlib>
#include <fstream>

namespace {

// The leading blank line and the two sentences make a box with a one-line message show four lines
// in all.
constexpr const char* Advice = "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";

class TErrorBoxTest : public TControlsTest {
 protected:
  // Raises Message from the next click's handler.
  void FailOnClick(const std::string& Message) {
    // Message is captured by value, because the handler runs only at a later click, when the
    // caller's argument may be gone.
    Probe.OnClick = [Message](TTestForm&) { throw EInvalidOperation(Message); };
  }
  // Filled by the error box callbacks while the box is up and checked after it has closed. The
  // count matters on its own: checks inside a callback that never ran would pass unnoticed.
  int BoxesShown = 0;
  std::string Caption, Text;
};

TEST(ErrorBoxText, AddsAFullStopUnlessThereIsOneAndTellsWhatTheButtonsDo) {
  EXPECT_EQ(TErrorBox::FormatText("Boom"), std::string("Boom.") + Advice);
  EXPECT_EQ(TErrorBox::FormatText("Boom."), std::string("Boom.") + Advice);
  // An empty message gets its full stop too, as it does not end in one.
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
    // Only queues the click; the box handles it once this callback has returned. Driver.Click
    // below therefore returns after the box has been shown, answered and closed.
    Driver.PostClick(Box.OkButton());
  });
  Driver.Click(*Form1->Button1);
  EXPECT_EQ(BoxesShown, 1);
  EXPECT_EQ(Caption, "test_controls");
  EXPECT_EQ(Text, std::string("Something broke.") + Advice);
  EXPECT_EQ(Driver.WidgetSet().Windows().size(), 1u) << "the box is gone";
}

// The name the program was started by, read apart from the toolkit: the first
// word of its command line without directory and extension.
std::string StartedAs() {
#ifdef _WIN32
  std::string Name = __argv[0];
  // Where there is no separator, find_last_of gives npos, and adding 1 wraps it to 0, so nothing
  // is erased.
  Name.erase(0, Name.find_last_of("/\\") + 1);
#else
  std::ifstream CommandLine("/proc/self/cmdline");
  std::string Name;
  // Linux separates the arguments in this file by NUL characters, so reading up to the first one
  // gives the program's own word.
  std::getline(CommandLine, Name, '\0');
  Name.erase(0, Name.rfind('/') + 1);
#endif
  // Cuts the last extension only: "test_controls.exe" becomes "test_controls". A dot in first
  // place is kept, since cutting there would leave an empty name.
  if (const std::size_t Dot = Name.rfind('.'); Dot != std::string::npos && Dot > 0) Name.erase(Dot);
  return Name;
}

// The caption and the line an error writes when no second box may open name
// the program alike, also when it is started through a link of another name
// (ctest runs this test so too, with SKY_STARTED_AS set to the link's name).
TEST_F(TErrorBoxTest, CaptionAndMessagesNameTheProgramAsItWasStarted) {
  // The variable is set only for the run through a link. It proves that the link's name really
  // arrived, without which the comparisons below would say nothing about links.
  if (const char* Expected = std::getenv("SKY_STARTED_AS")) {
    EXPECT_EQ(StartedAs(), Expected);
  }
  std::string Line;
  FailOnClick("First");
  Driver.OnErrorBox([&](TErrorBox& Box) {
    Caption = Box.Caption();
    ::testing::internal::CaptureStderr();
    // Reported while the first box is still open, so it goes to standard error instead of a second
    // box. The capture encloses just this call, to hold that one line and nothing else.
    Application->ShowException(EInvalidOperation("Second"));
    Line = ::testing::internal::GetCapturedStderr();
    Driver.PostClick(Box.OkButton());
  });
  Driver.Click(*Form1->Button1);
  EXPECT_EQ(Caption, StartedAs());
  EXPECT_EQ(Line, StartedAs() + ": Second\n");
}

// One way to answer the box: Post queues the input, and EndsProgram tells whether it amounts to
// Cancel (true) or to OK (false).
struct TAnswer {
  const char* Name;
  std::function<void(THeadlessDriver&, TErrorBox&)> Post;
  bool EndsProgram;
};

class TErrorBoxAnswerTest : public TErrorBoxTest, public ::testing::WithParamInterface<TAnswer> {};

// A timer ticks every 30 ms and its second tick fails; while the box is up
// 300 ms pass and the user clicks and types at the main window.
TEST_P(TErrorBoxAnswerTest, OkGoesOnWithoutABurstAndCancelEndsWithExitCode1) {
  // Starting the timer clicks the button once, which is why ClicksBefore is read further down and
  // not at the top.
  StartTimer(30);
  Probe.OnTick = [](TTestForm&) {
    // The tick is counted before this hook runs, so the failing tick is the one at 60 ms and still
    // appears in TickTimes.
    if (Probe.Ticks == 2) throw EOutOfResources("Tick failed");
  };
  Driver.OnErrorBox([&](TErrorBox& Box) {
    ++BoxesShown;
    // Ten intervals of 30 ms pass while the box is up. None of them may tick behind the box, nor
    // may they be made up for in a burst when it closes.
    Driver.WidgetSet().AdvanceClock(300ms);
    // Click, key and close request go to the main window, which the open box blocks. They must be
    // dropped and not kept for later: a kept click would raise the count, and a kept close would
    // end the program even after OK.
    Driver.PostClick(*Form1->Button1);
    Driver.PostKey(TKey::Space, Form1);
    Driver.PostClose(*Form1);
    // Posted last, so the blocked input is handled while the box is still open.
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
    // After Cancel no tick follows the failing one, although the clock had more time to run.
    EXPECT_EQ(Probe.TickTimes, (std::vector<TMonoTime>{30ms, 60ms}));
  } else {
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(Application->ExitCode(), 0);
    std::vector<TMonoTime> Expected{30ms, 60ms};  // the box took 60 to 360 ms
    // Ticks resume at 360 ms, when the box closes, and then come every 30 ms up to 600. That makes
    // nine, and eleven with the first two.
    for (TMonoTime T = 360ms; T <= 600ms; T += 30ms) Expected.push_back(T);
    EXPECT_EQ(Probe.TickTimes, Expected);
    // Shows that the main window was blocked only as long as the box was up.
    Driver.Click(*Form1->Button1);
    EXPECT_EQ(Probe.Clicks, ClicksBefore + 1) << "input reaches the main window again";
  }
}

// The last argument names each case after its Name, which therefore has to be unique and made of
// characters that googletest accepts in a test name. The arrow cases start from the focus on OK
// and check where Return then lands.
INSTANTIATE_TEST_SUITE_P(
    Answers, TErrorBoxAnswerTest,
    ::testing::Values(
        TAnswer{"OkButton", [](THeadlessDriver& D, TErrorBox& B) { D.PostClick(B.OkButton()); }, false},
        TAnswer{"Return", [](THeadlessDriver& D, TErrorBox&) { D.PostKey(TKey::Return); }, false},
        TAnswer{"CloseBox", [](THeadlessDriver& D, TErrorBox& B) { D.PostClose(B); }, false},
        TAnswer{"CancelButton", [](THeadlessDriver& D, TErrorBox& B) { D.PostClick(B.CancelButton()); }, true},
        TAnswer{"Escape", [](THeadlessDriver& D, TErrorBox&) { D.PostKey(TKey::Escape); }, true},
        TAnswer{"RightToCancelThenReturn",
                [](THeadlessDriver& D, TErrorBox&) {
                  // Moves the focus from OK to Cancel, so that Return presses Cancel.
                  D.PostKey(TKey::Right);
                  D.PostKey(TKey::Return);
                },
                true},
        TAnswer{"RightAndLeftBackToOkThenReturn",
                [](THeadlessDriver& D, TErrorBox&) {
                  D.PostKey(TKey::Right);
                  D.PostKey(TKey::Left);
                  D.PostKey(TKey::Return);
                },
                false},
        TAnswer{"LeftRoundToCancelThenReturn",
                [](THeadlessDriver& D, TErrorBox&) {
                  // OK is the first button, so Left wraps round to the last one, Cancel.
                  D.PostKey(TKey::Left);
                  D.PostKey(TKey::Return);
                },
                true}),
    [](const ::testing::TestParamInfo<TAnswer>& I) { return std::string(I.param.Name); });

TEST_F(TErrorBoxTest, CancelEndsRunWithExitCode1) {
  FailOnClick("Fatal");
  Driver.OnErrorBox([&](TErrorBox& Box) { Driver.PostClick(Box.CancelButton()); });
  // Queued before Run starts, so that the loop finds the click as soon as it runs; nothing else
  // would raise the error that ends it.
  Driver.PostClick(*Form1->Button1);
  Application->Run();
  EXPECT_EQ(Application->ExitCode(), 1);
  // The form is already destroyed when Run returns, so Form1 must not be used after this point.
  EXPECT_TRUE(Probe.Destroyed);
}

TEST_F(TErrorBoxTest, AnUnansweredBoxFailsLoudlyInsteadOfHanging) {
  FailOnClick("Nobody answers");
  // No callback has been set for the box, so the driver throws instead of waiting for an answer.
  EXPECT_THROW(Driver.Click(*Form1->Button1), std::logic_error);
  // The exception leaves through the box's modal loop, which must still give up its modal state
  // and its window on the way out.
  EXPECT_EQ(Application->ModalForm(), nullptr);
  EXPECT_EQ(Driver.WidgetSet().Windows().size(), 1u);
}

TEST_F(TErrorBoxTest, ARefusedWindowContextIsReportedForThePaintBox) {
  Probe.OnClick = [](TTestForm& F) {
    // Two drawings in one handler, to tell one context for each handler from one for each drawing,
    // and to show whether the handler goes on after a refusal.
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
  // Text is written only by the callback, so an empty one means that no box came up.
  EXPECT_TRUE(Text.empty());

  // Refuses the next request, counted from here and not from the start of the test.
  Driver.Faults().RefuseNth(TPlatformResource::WindowContext, 1);
  Driver.Click(*Form1->Button1);
  EXPECT_EQ(Text, std::string("Error creating device context for PaintBox1.TPaintBox.") + Advice);
  // The refused request counts as well, taking the number from 1 to 2. Had the handler gone on to
  // its second drawing, that would have asked again and made it 3.
  EXPECT_EQ(Driver.Faults().Requests(TPlatformResource::WindowContext), Granted + 1)
      << "the handler ended at its first drawing";

  // Cleared because a run without an error leaves the old text standing.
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
  // The refusal surfaces as an exception from within the click's handler, and so reaches the box
  // like any other error.
  StartTimer(30);
  EXPECT_EQ(Text, std::string("No timers available.") + Advice);
  // A timer that got no system timer must not claim to be enabled, or the later attempt to enable
  // it could pass for no change.
  EXPECT_FALSE(Form1->Timer1->Enabled());
  Driver.Advance(100ms);
  EXPECT_EQ(Probe.Ticks, 0);

  Driver.Faults().GrantAll(TPlatformResource::SystemTimer);
  StartTimer(30);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  // Exactly one interval, so exactly one tick is due.
  Driver.Advance(30ms);
  EXPECT_EQ(Probe.Ticks, 1);
}

TEST_F(TErrorBoxTest, TheBoxShowsItsIconTextAndButtons) {
  FailOnClick("Drawn");
  Driver.OnErrorBox([&](TErrorBox& Box) {
    ++BoxesShown;
    const THeadlessWindow& W = Driver.Window(Box);
    // The icon's corner is at (12, 12). This is its column 16 in row 4, above the cross; the next
    // check takes column 10 in row 10, the middle of the cross's upper left arm.
    EXPECT_EQ(W.Pixel(12 + 16, 12 + 4), RGBToColor(0xE8, 0x11, 0x23)) << "the red disc";
    EXPECT_EQ(W.Pixel(12 + 10, 12 + 10), clWhite) << "the white cross";
    const TButton& Ok = Box.OkButton();
    EXPECT_NE(W.Pixel(Ok.Left() + 1, Ok.Top() + 1), ColorToRGB(clBtnFace));
    Driver.PostClick(Box.OkButton());
  });
  Driver.Click(*Form1->Button1);
  EXPECT_EQ(BoxesShown, 1) << "the checks above ran";
}

// What the box showed, taken while it was up and checked after it closed.
struct TBoxPicture {
  std::int32_t Width = 0, Height = 0, LineHeight = 0;
  std::vector<TColor> Pixels;
  std::vector<std::string> Lines;
  std::vector<std::int32_t> LineWidths;
  TRect Ok, Cancel;
  // Pixels holds the rows one after the other; X and Y must lie within Width and Height, as they
  // are not checked.
  TColor At(std::int32_t X, std::int32_t Y) const { return Pixels[std::size_t(Y) * std::size_t(Width) + std::size_t(X)]; }
  // The bounding box of the pixels in Area that are not the form colour (empty if none).
  TRect Ink(const TRect& Area) const {
    // Starts empty and must add nothing to the first union, or the result would reach back to the
    // origin.
    TRect R;
    for (std::int32_t Y = Area.Top; Y < Area.Bottom; ++Y)
      for (std::int32_t X = Area.Left; X < Area.Right; ++X)
        if (At(X, Y) != ColorToRGB(clBtnFace)) R = UnionRect(R, {X, Y, X + 1, Y + 1});
    return R;
  }
};

// Has to run inside the callback, as it reads the live box and its window; the result holds only
// copies, so it can outlast both.
TBoxPicture TakePicture(THeadlessDriver& Driver, TErrorBox& Box) {
  TBoxPicture P;
  const THeadlessWindow& W = Driver.Window(Box);
  P.Width = W.ClientWidth();
  P.Height = W.ClientHeight();
  for (std::int32_t Y = 0; Y < P.Height; ++Y)
    for (std::int32_t X = 0; X < P.Width; ++X) P.Pixels.push_back(W.Pixel(X, Y));
  // The same line pitch as the box must use for its text, at least 15 pixels. The bands of the
  // text check are computed from it, so a different pitch would shift each line after the first
  // out of its band.
  P.LineHeight = std::max(Box.Canvas().TextExtent("Hg").Height, 15);
  std::string Line;
  // The added line break closes the last line, which would otherwise never be stored. "Drawn."
  // with the advice gives four lines, the second of them empty.
  for (char C : Box.Text() + '\n')
    if (C == '\n') {
      P.Lines.push_back(Line);
      P.LineWidths.push_back(Box.Canvas().TextExtent(Line).Width);
      Line.clear();
    } else {
      Line += C;
    }
  P.Ok = Box.OkButton().BoundsRect();
  P.Cancel = Box.CancelButton().BoundsRect();
  return P;
}

// The icon at (12, 12): a red disc touching every edge of its 32-pixel square,
// corners left as background, and a white cross three pixels thick.
constexpr const char* IconPicture[32] = {
    ".............RRRRRRR............", "..........RRRRRRRRRRRRR.........", "........RRRRRRRRRRRRRRRRR.......",
    ".......RRRRRRRRRRRRRRRRRRR......", ".....RRRRRRRRRRRRRRRRRRRRRRR....", "....RRRRRRRRRRRRRRRRRRRRRRRRR...",
    "....RRRRRRRRRRRRRRRRRRRRRRRRR...", "...RRRRRRRRRRRRRRRRRRRRRRRRRRR..", "..RRRRRRRRRRRRRRRRRRRRRRRRRRRRR.",
    "..RRRRRRWWWRRRRRRRRRRWWWRRRRRRR.", ".RRRRRRRRWWWRRRRRRRRWWWRRRRRRRRR", ".RRRRRRRRRWWWRRRRRRWWWRRRRRRRRRR",
    ".RRRRRRRRRRWWWRRRRWWWRRRRRRRRRRR", "RRRRRRRRRRRRWWWRRWWWRRRRRRRRRRRR", "RRRRRRRRRRRRRWWWWWWRRRRRRRRRRRRR",
    "RRRRRRRRRRRRRRWWWWRRRRRRRRRRRRRR", "RRRRRRRRRRRRRRWWWWRRRRRRRRRRRRRR", "RRRRRRRRRRRRRWWWWWWRRRRRRRRRRRRR",
    "RRRRRRRRRRRRWWWRRWWWRRRRRRRRRRRR", "RRRRRRRRRRRWWWRRRRWWWRRRRRRRRRRR", ".RRRRRRRRRWWWRRRRRRWWWRRRRRRRRRR",
    ".RRRRRRRRWWWRRRRRRRRWWWRRRRRRRRR", ".RRRRRRRWWWRRRRRRRRRRWWWRRRRRRRR", "..RRRRRRRRRRRRRRRRRRRRRRRRRRRRR.",
    "..RRRRRRRRRRRRRRRRRRRRRRRRRRRRR.", "...RRRRRRRRRRRRRRRRRRRRRRRRRRR..", "....RRRRRRRRRRRRRRRRRRRRRRRRR...",
    "....RRRRRRRRRRRRRRRRRRRRRRRRR...", ".....RRRRRRRRRRRRRRRRRRRRRRR....", ".......RRRRRRRRRRRRRRRRRRR......",
    "........RRRRRRRRRRRRRRRRR.......", "..........RRRRRRRRRRRRR.........",
};

// Every pixel of the box is accounted for: the icon as pictured, each line of
// text inked in its own band from the text's left edge and nowhere else, the
// two buttons with a border, a face and a centred caption (the focus on OK),
// and the form colour everywhere else.
TEST_F(TErrorBoxTest, TheBoxPaintsItsIconEachLineOfTextAndItsButtonsInPlace) {
  FailOnClick("Drawn");
  std::optional<TBoxPicture> Shown;
  Driver.OnErrorBox([&](TErrorBox& Box) {
    Shown = TakePicture(Driver, Box);
    Driver.PostClick(Box.OkButton());
  });
  Driver.Click(*Form1->Button1);
  // Stops here if the callback never ran, before the empty optional is read.
  ASSERT_TRUE(Shown) << "no box";
  const TBoxPicture& P = *Shown;
  // The text starts at 12 + 32 + 12 = 56, one margin to the right of the icon.
  constexpr std::int32_t Margin = 12, TextLeft = Margin + 32 + Margin;
  // One flag for each pixel, set for an area once it has been checked in detail. The sweep at the
  // end then asks for the form colour wherever no flag is set.
  std::vector<bool> Claimed(P.Pixels.size());
  const auto Claim = [&](const TRect& R) {
    for (std::int32_t Y = R.Top; Y < R.Bottom; ++Y)
      for (std::int32_t X = R.Left; X < R.Right; ++X) Claimed[std::size_t(Y) * std::size_t(P.Width) + std::size_t(X)] = true;
  };

  std::string Icon;
  for (std::int32_t Y = 0; Y < 32; ++Y) {
    for (std::int32_t X = 0; X < 32; ++X) {
      const TColor C = P.At(Margin + X, Margin + Y);
      // A colour outside the three expected ones becomes a question mark, so that blended edges or
      // wrong shades show in the printed difference.
      Icon += C == RGBToColor(0xE8, 0x11, 0x23) ? 'R' : C == clWhite ? 'W' : C == ColorToRGB(clBtnFace) ? '.' : '?';
    }
    Icon += '\n';
  }
  std::string Expected;
  for (const char* Row : IconPicture) Expected += std::string(Row) + '\n';
  EXPECT_EQ(Icon, Expected);
  Claim({Margin, Margin, Margin + 32, Margin + 32});

  ASSERT_EQ(P.Lines.size(), 4u);
  for (std::size_t I = 0; I < P.Lines.size(); ++I) {
    SCOPED_TRACE("line " + std::to_string(I) + " \"" + P.Lines[I] + "\"");
    const std::int32_t Top = Margin + std::int32_t(I) * P.LineHeight;
    const TRect Band{TextLeft, Top, P.Width, Top + P.LineHeight};
    const TRect Ink = P.Ink(Band);
    if (P.Lines[I].empty()) {
      EXPECT_TRUE(Ink.IsEmpty());
    } else {
      ASSERT_FALSE(Ink.IsEmpty()) << "nothing drawn";
      EXPECT_LE(Ink.Left, TextLeft + 3) << "the line does not start at the text's left edge";
      EXPECT_LE(Ink.Right, TextLeft + P.LineWidths[I] + 1) << "ink past the line's measured width";
      EXPECT_GE(Ink.Right, TextLeft + P.LineWidths[I] - 3) << "the line is cut short";
      EXPECT_GE(Ink.Height(), P.LineHeight / 2) << "the line is cut off";
    }
    Claim(Band);
  }

  for (const TRect& B : {P.Ok, P.Cancel}) {
    SCOPED_TRACE(B.Left == P.Ok.Left ? "OK" : "Cancel");
    // The corner pixel stands for the border and the one diagonally inside it for the face; the
    // points below are compared with these two samples.
    const TColor Border = P.At(B.Left, B.Top), Face = P.At(B.Left + 1, B.Top + 1);
    EXPECT_NE(Border, ColorToRGB(clBtnFace));
    EXPECT_NE(Face, Border);
    const std::int32_t MidX = (B.Left + B.Right) / 2, MidY = (B.Top + B.Bottom) / 2;
    // The other three corners and the middle of each side. Right and Bottom lie just outside the
    // rectangle, so its last column and row are one less.
    for (const auto& [X, Y] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {B.Right - 1, B.Top}, {B.Left, B.Bottom - 1}, {B.Right - 1, B.Bottom - 1},
             {MidX, B.Top}, {MidX, B.Bottom - 1}, {B.Left, MidY}, {B.Right - 1, MidY}})
      EXPECT_EQ(P.At(X, Y), Border) << "border at " << X << ", " << Y;
    EXPECT_EQ(P.At(B.Right - 2, B.Bottom - 2), Face);
    const TRect Caption = P.Ink({B.Left + 4, B.Top + 4, B.Right - 4, B.Bottom - 4});
    ASSERT_FALSE(Caption.IsEmpty()) << "no caption";
    EXPECT_NEAR((Caption.Left + Caption.Right) / 2.0, (B.Left + B.Right) / 2.0, 2.0) << "caption not centred";
    EXPECT_NEAR((Caption.Top + Caption.Bottom) / 2.0, (B.Top + B.Bottom) / 2.0, 3.0) << "caption not centred";
    std::int32_t Dots = 0;
    // Looks along the row three pixels below the top edge, where the focus rectangle runs; a pixel
    // that is not the face's colour counts as part of it.
    for (std::int32_t X = B.Left + 3; X < B.Right - 3; ++X) Dots += P.At(X, B.Top + 3) != Face;
    EXPECT_EQ(Dots > 0, B.Left == P.Ok.Left) << "the focus rectangle belongs on OK only";
    Claim(B);
  }
  // The default colour of the border and the focused one must differ, or the loop above would pass
  // with both buttons drawn alike.
  EXPECT_NE(P.At(P.Ok.Left, P.Ok.Top), P.At(P.Cancel.Left, P.Cancel.Top)) << "OK has the focus border";

  // The sweep counts all stray pixels and joins them into one area, so that a failure tells where
  // the drawing went wrong and not just that it did.
  std::int32_t Stray = 0;
  TRect StrayArea;
  for (std::int32_t Y = 0; Y < P.Height; ++Y)
    for (std::int32_t X = 0; X < P.Width; ++X)
      if (!Claimed[std::size_t(Y) * std::size_t(P.Width) + std::size_t(X)] && P.At(X, Y) != ColorToRGB(clBtnFace)) {
        ++Stray;
        StrayArea = UnionRect(StrayArea, {X, Y, X + 1, Y + 1});
      }
  EXPECT_EQ(Stray, 0) << "pixels drawn outside the icon, the text and the buttons, within (" << StrayArea.Left << ", "
                      << StrayArea.Top << ", " << StrayArea.Right << ", " << StrayArea.Bottom << ")";
}

}  // namespace
