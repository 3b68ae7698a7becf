// The main window: its window, painting of lost areas, resizing, presenting,
// the paint box's surface and closing.
#include "ControlsFixture.h"
#include "tests/support/LoadedLibrary.h"
#include "toolkit/controls/Button.h"
#include "toolkit/controls/ErrorIcon.h"
#include "toolkit/graphics/Bitmap.h"

#include <cctype>
#include <limits>
#include <string>

namespace {

// Drives a real TTestForm on the headless widget set and reads back the pixels the window shows. A
// test draws through a canvas or queues a window event, calls Driver.ProcessMessages or
// Driver.Advance so that the loop handles it, and then compares pixels; drawing that has not been
// through the loop may not be on the screen yet. The numbers come from one layout: a 625 x 458
// client area, the paint box of 597 x 400 at (15, 9) and the button of 75 x 25 at (15, 424).
// Rectangles given to the widget set are in window coordinates, those given to the paint box's
// canvas in its own.
class TFormTest : public TControlsTest {
 protected:
  // Paints the whole paint box blue, outside any handler.
  void PaintBlue() {
    TCanvas& C = Form1->PaintBox1->Canvas();
    C.Brush.Color = clBlue;
    C.FillRect({0, 0, Form1->PaintBox1->Width(), Form1->PaintBox1->Height()});
    // Lets the loop present the drawing, since the tests read the screen and not the canvas.
    Driver.ProcessMessages();
  }
  // Reads one pixel in from the button's top left corner, (16, 425) in the layout. It follows the
  // button's current place, so a test that moves the button must take the old colour first.
  TColor ButtonFace() { return MainWindow().Pixel(Form1->Button1->Left() + 1, Form1->Button1->Top() + 1); }
};

TEST_F(TFormTest, TheWindowGetsTheLayoutsPlaceSizeAndCaption) {
  const TWindowParams& P = MainWindow().Params();
  EXPECT_EQ(P.Left, 309);
  EXPECT_EQ(P.Top, 186);
  EXPECT_EQ(P.ClientWidth, 625);
  EXPECT_EQ(P.ClientHeight, 458);
  EXPECT_EQ(P.Caption, "Form1");
  EXPECT_EQ(P.Color, clBtnFace);
  EXPECT_TRUE(P.Sizeable);
  EXPECT_FALSE(P.CenterOnOwner);
  EXPECT_TRUE(MainWindow().Shown());
}

TEST_F(TFormTest, ANewWindowShowsOnlyTheFormColourAndTheButton) {
  EXPECT_EQ(PaintBoxPixel(0, 0), RGBToColor(0xF0, 0xF0, 0xF0)) << "the headless platform's button face";
  // The paint box's last pixel, as its area ends before column 597 and row 400; the next line
  // reads the last pixel of the client area.
  EXPECT_EQ(PaintBoxPixel(596, 399), ColorToRGB(clBtnFace));
  EXPECT_EQ(MainWindow().Pixel(624, 457), ColorToRGB(clBtnFace));
  EXPECT_NE(ButtonFace(), ColorToRGB(clBtnFace));
}

TEST_F(TFormTest, APaintBoxDrawsInItsAreaOnlyAndIsReadBackAsTheWindowShowsIt) {
  Probe.OnClick = [](TTestForm& F) {
    TCanvas& C = F.PaintBox1->Canvas();
    C.Brush.Color = clBlue;
    // Far larger than the paint box on every side, so that only clipping can keep the three
    // outside pixels below in the form's colour.
    C.FillRect({-50, -50, 10000, 10000});
    TBitmap Copy;
    Copy.SetSize(2, 2);
    // Reads the canvas back inside the handler, before the loop has had a chance to present the
    // drawing.
    Copy.Canvas().CopyRect({0, 0, 2, 2}, &C, {0, 0, 2, 2});
    EXPECT_EQ(Copy.Canvas().Surface().Row(0)[0], ColorToPixel(clBlue));
  };
  Driver.Click(*Form1->Button1);
  EXPECT_EQ(PaintBoxPixel(0, 0), clBlue);
  EXPECT_EQ(PaintBoxPixel(596, 399), clBlue);
  // One pixel outside the left, right and bottom edges: window column 14, window column 612 and
  // window row 409.
  EXPECT_EQ(PaintBoxPixel(-1, 0), ColorToRGB(clBtnFace));
  EXPECT_EQ(PaintBoxPixel(597, 0), ColorToRGB(clBtnFace));
  EXPECT_EQ(PaintBoxPixel(0, 400), ColorToRGB(clBtnFace));
}

TEST_F(TFormTest, AnExposedAreaGetsTheFormColourAndTheButtonButNotThePaintBoxsPixels) {
  PaintBlue();
  const TColor Face = ButtonFace();
  // In window coordinates. Paint box pixel (10, 300) is window pixel (25, 309) and lies inside;
  // (10, 290) is (25, 299), one row above; (300, 300) is (315, 309), right of column 299. The
  // whole button lies inside.
  Driver.WidgetSet().PostExposed(*Form1->Window(), {0, 300, 300, 458});
  Driver.ProcessMessages();
  EXPECT_EQ(PaintBoxPixel(10, 300), ColorToRGB(clBtnFace)) << "paint box pixels in the area are gone";
  EXPECT_EQ(PaintBoxPixel(10, 290), clBlue) << "outside the area they stay";
  EXPECT_EQ(PaintBoxPixel(300, 300), clBlue);
  EXPECT_EQ(ButtonFace(), Face) << "the button is painted again";
  // The framebuffer must have lost the blue as well, or a later present would bring it back.
  EXPECT_EQ(MainWindow().FramebufferPixel(20, 330), ColorToRGB(clBtnFace));
}

TEST_F(TFormTest, ResizingMovesNoControlAndFillsTheGainedArea) {
  PaintBlue();
  Driver.WidgetSet().PostResize(*Form1->Window(), 900, 700);
  Driver.ProcessMessages();
  EXPECT_EQ(Form1->ClientWidth(), 900);
  EXPECT_EQ(Form1->PaintBox1->BoundsRect(), Rect(15, 9, 15 + 597, 9 + 400));
  EXPECT_EQ(Form1->Button1->BoundsRect(), Rect(15, 424, 15 + 75, 424 + 25));
  EXPECT_EQ(PaintBoxPixel(0, 0), clBlue);
  // The new bottom right corner, then a pixel in the strip gained below the old height of 458.
  EXPECT_EQ(MainWindow().Pixel(899, 699), ColorToRGB(clBtnFace));
  EXPECT_EQ(MainWindow().Pixel(10, 699), ColorToRGB(clBtnFace));
}

// A window smaller than the layout cuts the controls off; what the paint box
// drew past the edge is gone when the window grows again.
TEST_F(TFormTest, ASmallerWindowCutsThePaintBoxOff) {
  // The window now ends inside the paint box, which reaches to column 611 and row 408, and above
  // the button, which starts at row 424.
  Driver.WidgetSet().PostResize(*Form1->Window(), 300, 200);
  Driver.ProcessMessages();
  PaintBlue();  // drawing past the window's edge is clipped
  EXPECT_EQ(MainWindow().Pixel(299, 199), clBlue);
  // The control keeps its layout width; only its drawing is cut.
  EXPECT_EQ(Form1->PaintBox1->Width(), 597);
  Driver.WidgetSet().PostResize(*Form1->Window(), 625, 458);
  Driver.ProcessMessages();
  EXPECT_EQ(MainWindow().Pixel(299, 199), clBlue);
  // Both pixels are in the paint box but were beyond the 300 x 200 window when the blue was drawn:
  // one just past the old right edge, one just past the old bottom edge.
  EXPECT_EQ(MainWindow().Pixel(300, 100), ColorToRGB(clBtnFace));
  EXPECT_EQ(MainWindow().Pixel(100, 200), ColorToRGB(clBtnFace));
  // The button was wholly cut off, so it shows only if growing the window paints it again.
  EXPECT_NE(ButtonFace(), ColorToRGB(clBtnFace));
}

// The band's restore, repeated, compares only what was drawn on the window
// since the last one; whatever drew there meanwhile, and however, the window
// shows the saved band again.
struct TDrawingBetween {
  // Names the case, and becomes part of the test's name once its other characters are replaced.
  const char* Name;
  void (*Between)(THeadlessDriver& Driver, TTestForm& Form);
};
const TDrawingBetween DrawingsBetween[] = {
    {"the paint box's own drawing",
     [](THeadlessDriver&, TTestForm& F) {
       TCanvas& C = F.PaintBox1->Canvas();
       C.Brush.Color = clYellow;
       // Inside the band, but clear of the ellipse drawn before, so a restore that remembers only
       // the ellipse's area would leave yellow behind.
       C.FillRect({100, 45, 130, 70});
     }},
    {"the form's canvas over the paint box",
     [](THeadlessDriver&, TTestForm& F) {
       TCanvas& C = F.Canvas();
       C.Brush.Color = clYellow;
       // In window coordinates: on the paint box this covers columns 0 to 284 and rows 0 to 70,
       // and so the band's rows 40 to 70.
       C.FillRect({0, 0, 300, 80});
     }},
    {"an exposed area painted again",
     [](THeadlessDriver& D, TTestForm& F) { D.WidgetSet().PostExposed(*F.Window(), {200, 0, 400, 458}); }},
    {"the window shrunk and grown again",
     [](THeadlessDriver& D, TTestForm& F) {
       // The band starts at window row 49, so only its first 11 rows and 285 columns survive the
       // shrinking.
       D.WidgetSet().PostResize(*F.Window(), 300, 60);
       // Handles the shrinking by itself, so that the window really is small before it grows
       // again.
       D.ProcessMessages();
       D.WidgetSet().PostResize(*F.Window(), 625, 458);
     }},
};

class TRestoreTest : public TFormTest, public ::testing::WithParamInterface<TDrawingBetween> {};

TEST_P(TRestoreTest, ARepeatedRestoreFromABitmapSeesEveryDrawingOnTheWindowSince) {
  // Serves as source and destination alike, so band row 40 comes from row 40 of the bitmap.
  const TRect Band{0, 40, 597, 100};
  TBitmap Store;
  Store.SetSize(597, 100);
  const TPixelSurface& Saved = Store.Canvas().Surface();
  for (std::int32_t Y = 0; Y < 100; ++Y)
    for (std::int32_t X = 0; X < 597; ++X) Saved.Row(Y)[X] = TPixel(0x00100000 + (Y << 10) + X);
  TCanvas& Box = Form1->PaintBox1->Canvas();
  Box.CopyRect(Band, &Store.Canvas(), Band);
  Box.Pen.Style = psClear;
  Box.Brush.Color = clWhite;
  Box.Ellipse(250, 50, 330, 90);  // what the next restore wipes
  // The second restore is the first repeated one; it must wipe the ellipse, and sets the state
  // that the drawing in between then disturbs.
  Box.CopyRect(Band, &Store.Canvas(), Band);
  Driver.ProcessMessages();

  GetParam().Between(Driver, *Form1);
  Driver.ProcessMessages();
  Box.CopyRect(Band, &Store.Canvas(), Band);
  Driver.ProcessMessages();

  const TPixelSurface& S = Store.Canvas().Surface();
  // ASSERT stops at the first wrong pixel instead of reporting up to 35820 of them.
  for (std::int32_t Y = Band.Top; Y < Band.Bottom; ++Y)
    for (std::int32_t X = 0; X < 597; ++X) ASSERT_EQ(PaintBoxPixel(X, Y), PixelToColor(S.Row(Y)[X])) << X << ", " << Y;
}

INSTANTIATE_TEST_SUITE_P(Drawings, TRestoreTest, ::testing::ValuesIn(DrawingsBetween), [](const auto& Info) {
  std::string Name;
  // Test names may hold only letters, digits and underscores: "the paint box's own drawing"
  // becomes the_paint_box_s_own_drawing. The cast matters because isalnum is undefined for
  // negative char values.
  for (const char* P = Info.param.Name; *P; ++P) Name += std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_';
  return Name;
});

TEST_F(TFormTest, ATicksDrawingIsPresentedOnceAsOneArea) {
  StartTimer(30);
  Probe.OnTick = [](TTestForm& F) {
    TCanvas& C = F.PaintBox1->Canvas();
    C.Brush.Color = clBlue;
    C.FillRect({0, 0, 10, 10});
    C.Brush.Color = clWhite;
    C.FillRect({100, 50, 110, 60});
  };
  const std::int64_t Before = MainWindow().PresentCount();
  Driver.Advance(30ms);
  EXPECT_EQ(MainWindow().PresentCount(), Before + 1);
  // The smallest rectangle around both fills, (0, 0, 110, 60) on the paint box, moved by its place
  // (15, 9).
  EXPECT_EQ(MainWindow().LastPresented(), Rect(15, 9, 15 + 110, 9 + 60));
  EXPECT_EQ(PaintBoxPixel(105, 55), clWhite);
}

TEST_F(TFormTest, ClosingTheMainWindowEndsRunAndDestroysTheFormsTimerAndAll) {
  StartTimer(30);
  Driver.Advance(90ms);
  // Proves that the timer was running; without it the unchanged count at the end would mean
  // nothing.
  ASSERT_EQ(Probe.Ticks, 3);
  // Queued before Run, which would otherwise go on waiting for the window to be closed.
  Driver.PostClose(*Form1);
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Application->ExitCode(), 0);
  EXPECT_TRUE(Probe.Destroyed);
  EXPECT_EQ(Application->FormCount(), 0);
  EXPECT_EQ(Application->ComponentCount(), 0u);
  EXPECT_EQ(Application->NextDeadline(), std::nullopt);
  EXPECT_TRUE(Driver.WidgetSet().Windows().empty());
  // Time for 33 more ticks, had the timer outlived its form.
  Driver.Advance(1s);
  EXPECT_EQ(Probe.Ticks, 3);
}

TEST_F(TFormTest, PropertiesFixedByTheWindowCannotChangeOnceItExists) {
  EXPECT_THROW(Form1->SetCaption("Other"), EInvalidOperation);
  EXPECT_THROW(Form1->SetWidth(10), EInvalidOperation);
  EXPECT_NO_THROW(Form1->SetCaption("Form1"));  // the same value changes nothing
  // The colour, unlike caption and width, may change while the window exists, and the form is
  // painted again with it.
  Form1->SetColor(clWhite);
  Driver.ProcessMessages();
  EXPECT_EQ(PaintBoxPixel(0, 0), clWhite);
}

TEST_F(TFormTest, MovingAControlRepaintsWhereItWasAndWhereItGoes) {
  // Taken before the move, because ButtonFace reads wherever the button is now.
  const TColor Face = ButtonFace();
  Form1->Button1->SetLeft(200);
  Driver.ProcessMessages();
  EXPECT_EQ(MainWindow().Pixel(16, 425), ColorToRGB(clBtnFace));
  EXPECT_EQ(MainWindow().Pixel(201, 425), Face);
}

TEST_F(TFormTest, AControlWithoutAParentHasNoCanvasToDrawOn) {
  TPaintBox Loose;
  EXPECT_THROW(Loose.Canvas().FillRect({0, 0, 1, 1}), EInvalidOperation);
}

}  // namespace

namespace {

// The ends of the 32-bit range, where adding or subtracting even a control's offset no longer fits
// in the type.
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

// A control held by the mouse hears of the pointer wherever it goes.
TEST_F(TFormTest, ExtremePointerCoordinatesReachAHeldButtonSafely) {
  const TNativeWindow& W = *Form1->Window();
  // Inside the button, which then holds the mouse. The release is far outside it, so no click may
  // be counted.
  Driver.WidgetSet().PostMouseDown(W, 20, 430);
  Driver.WidgetSet().PostMouseMove(W, Min, Min);
  Driver.WidgetSet().PostMouseMove(W, Max, Max);
  Driver.WidgetSet().PostMouseUp(W, Max, Min);
  Driver.ProcessMessages();
  EXPECT_EQ(Probe.Clicks, 0);
}

// The glyphs of a new window's captions are rendered before its pixels exist,
// and the font engine has let go by then, so that the two never share the
// memory peak: after Show the caption is drawn and no engine is loaded.
TEST_F(TFormTest, ANewWindowsCaptionsAreRenderedBeforeItAndTheFontEngineHasLetGo) {
  TForm Second;
  Second.SetWidth(120);
  Second.SetHeight(50);
  auto* Button = new TButton(&Second);
  Button->SetCaption("\u00C6\u00D8\u00C5\u00DF");  // glyphs no other test renders
  Button->SetBounds(10, 10, 100, 30);
  Button->SetParent(&Second);
  Second.Show();
  EXPECT_FALSE(LibraryLoaded("libfreetype"));
  int Ink = 0;  // dark pixels inside the focus rectangle, where only the caption is dark
  // Six pixels in from each side of the button, which spans columns 10 to 109 and rows 10 to 39.
  for (std::int32_t Y = 16; Y < 34; ++Y)
    for (std::int32_t X = 16; X < 104; ++X) {
      const TColor P = Driver.Window(Second).Pixel(X, Y);
      // Adds 1 when the three channels sum to less than 384, a mean below 128. The form's grey
      // F0F0F0 sums to 720 and does not count, black sums to 0 and does.
      Ink += (P & 0xFF) + ((P >> 8) & 0xFF) + ((P >> 16) & 0xFF) < 3 * 128;
    }
  EXPECT_GT(Ink, 10);
}

// A caption with glyphs not yet kept loads the font engine as it is drawn;
// the loop lets it go again once it is idle after the drawing.
TEST_F(TFormTest, TheLoopLetsTheFontEngineGoOnceItIsIdleAfterDrawingNewGlyphs) {
#ifdef _WIN32
  GTEST_SKIP() << "the platform renders the glyphs: no font engine of ours is loaded";
#endif
  Form1->Button1->SetCaption("\u00C7\u00D0\u00DE\u00F0");  // glyphs no other test renders
  Form1->Button1->Repaint();
  // Checked before the loop runs again; had the engine never been loaded, the last check would
  // pass without testing anything.
  ASSERT_TRUE(LibraryLoaded("libfreetype")) << "no new glyph was rendered";
  Driver.ProcessMessages();
  EXPECT_FALSE(LibraryLoaded("libfreetype"));
}

TEST_F(TFormTest, ControlsAtExtremeBoundsDrawOnlyWhatLiesInTheWindow) {
  const std::vector<TRect> Bounds{{Max, Max, Max, Max}, {Min, Min, Max, Max}, {-10, 5, 100, 100}, {600, 440, Max, Max}};
  for (const TRect& B : Bounds) {
    SCOPED_TRACE(::testing::Message() << B.Left << ", " << B.Top << ", " << B.Right << ", " << B.Bottom);
    // The last two numbers are passed on as width and height, so in the last case left plus width
    // is beyond the 32-bit range.
    Form1->Button1->SetBounds(B.Left, B.Top, B.Right, B.Bottom);
    // Lives for one pass only, so each set of bounds gets a fresh icon.
    TErrorIcon Icon;
    Icon.SetParent(Form1);
    Icon.SetBounds(B.Left, B.Top, B.Right, B.Bottom);
    Icon.Paint();
    Form1->PaintBox1->SetBounds(B.Left, B.Top, B.Right, B.Bottom);
    TCanvas& C = Form1->PaintBox1->Canvas();
    C.Brush.Color = clBlue;
    C.Rectangle(Min, Min, Max, Max);
    C.FillRect({Min, Min, Max, Max});
    Driver.ProcessMessages();
    if (B.Left < 0) {
      EXPECT_EQ(MainWindow().Pixel(0, 10), ColorToRGB(clBtnFace)) << "no pixels left of the client area";
    }
    if (B.Left == 600) {
      // Pixel (10, 10) of a paint box at (600, 440), of which 25 x 18 pixels fit in the window.
      EXPECT_EQ(MainWindow().Pixel(610, 450), clBlue) << "what fits in the window is drawn";
    }
  }
}

}  // namespace
