// Image sizes that cannot be had (negative, beyond TBitmap::MaxPixels, or
// refused by the allocator): a toolkit exception that names the size; raised in
// a handler it is shown in the error box, and nothing else changes: the image
// keeps its size and pixels, the window its pixels, and the program goes on.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "ImageForm.h"
#include "tests/support/AllocationCounter.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/ErrorBox.h"
#include "toolkit/testing/HeadlessDriver.h"

namespace {

// A table of refused resizes feeds two tests that run every case against the same form. The
// fixture first shows the form, arranges for error boxes to be recorded and closed, and paints
// known pixels by a click. One test calls the resize directly and checks the exception; the other
// runs it inside a click handler and checks the recorded box. The image is not rebuilt between
// cases, so each case relies on the one before having left it at 10 x 8.
enum class TKind { InvalidOperation, OutOfResources };

struct TBadSize {
  const char* Name;
  std::function<void(TBitmap&)> Resize;  // on a 10 x 8 image
  TKind Kind;
  // The bare exception text; the handler test passes it through TErrorBox::FormatText before
  // comparing.
  std::string Message;
};

// The expected texts fix the limit at 67108864 pixels, which is 8192 x 8192, so 8193 x 8192 is one
// column too many. Int32Max squared is 1 modulo 2^32, so a product taken in 32 bits would pass the
// limit. Int32Min times -1 is positive, so the signs must be checked before the product.
const std::vector<TBadSize>& BadSizes() {
  static const std::vector<TBadSize> Cases = {
      {"NegativeWidth", [](TBitmap& B) { B.SetWidth(-1); }, TKind::InvalidOperation, "Invalid bitmap size -1 x 8"},
      {"NegativeHeight", [](TBitmap& B) { B.SetHeight(-5); }, TKind::InvalidOperation, "Invalid bitmap size 10 x -5"},
      {"Int32Min", [](TBitmap& B) { B.SetSize(INT_MIN, -1); }, TKind::InvalidOperation,
       "Invalid bitmap size -2147483648 x -1"},
      {"OnePixelPastTheLimit", [](TBitmap& B) { B.SetSize(std::int32_t(TBitmap::MaxPixels + 1), 1); },
       TKind::InvalidOperation, "Bitmap size 67108865 x 1 is too large"},
      {"SquarePastTheLimit", [](TBitmap& B) { B.SetSize(8193, 8192); }, TKind::InvalidOperation,
       "Bitmap size 8193 x 8192 is too large"},
      {"HeightPastTheLimit", [](TBitmap& B) { B.SetHeight(1 << 24); }, TKind::InvalidOperation,
       "Bitmap size 10 x 16777216 is too large"},
      {"Int32Max", [](TBitmap& B) { B.SetSize(INT_MAX, INT_MAX); }, TKind::InvalidOperation,
       "Bitmap size 2147483647 x 2147483647 is too large"},
      {"NoMemory",
       [](TBitmap& B) {
         // Armed right before the resize, so that no allocation of the test itself uses up the
         // failure. At 60000 pixels the size is well within the limit, which leaves only the
         // allocator to refuse it.
         FailNextAllocation();
         B.SetSize(300, 200);
       },
       TKind::OutOfResources, "Out of system resources: no memory for a bitmap of 300 x 200"},
  };
  return Cases;
}

class TBadImageSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->CreateForm(Form);
    Driver.ShowMainForm();
    // The box appears while Driver.Click is still running, so it has to be answered from here and
    // not by the test body.
    Driver.OnErrorBox([this](TErrorBox& Box) {
      Boxes.push_back(Box.Text());
      Driver.PostClick(Box.OkButton());
    });
    // A picture on the paint box and in the image, made by an ordinary click.
    Form->OnClick = [](TImageForm& F) {
      F.PaintBox1->Canvas().Brush.Color = clYellow;
      F.PaintBox1->Canvas().FillRect({0, 0, 180, 90});
      F.Image->SetSize(10, 8);
      F.Image->Canvas().Brush.Color = clBlue;
      F.Image->Canvas().FillRect({2, 2, 7, 5});
    };
    Driver.Click(*Form->Button1);
    // A fatal failure in SetUp keeps the test body from running on a half-made picture.
    ASSERT_TRUE(Boxes.empty());
  }

  // The result holds no dimensions, so the tests check the image's width and height separately.
  std::vector<TPixel> Pixels(const TPixelSurface& S) {
    std::vector<TPixel> Out;
    for (std::int32_t Y = 0; Y < S.Height; ++Y) Out.insert(Out.end(), S.Row(Y), S.Row(Y) + S.Width);
    return Out;
  }
  std::vector<TPixel> ScreenPixels() { return Pixels(Driver.Window(*Form).Screen()); }
  std::vector<TPixel> ImagePixels() { return Pixels(Form->Image->Canvas().Surface()); }

  THeadlessDriver Driver;
  TImageForm* Form = nullptr;
  std::vector<std::string> Boxes;
};

TEST_F(TBadImageSizeTest, ARefusedSizeNamesItselfAndLeavesTheImageAsItWas) {
  for (const TBadSize& C : BadSizes()) {
    SCOPED_TRACE(C.Name);
    const std::vector<TPixel> Before = ImagePixels();
    try {
      C.Resize(*Form->Image);
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& E) {
      EXPECT_EQ(C.Kind, TKind::InvalidOperation);
      EXPECT_EQ(E.Message(), C.Message);
    } catch (const EOutOfResources& E) {
      EXPECT_EQ(C.Kind, TKind::OutOfResources);
      EXPECT_EQ(E.Message(), C.Message);
    }
    EXPECT_EQ(Form->Image->Width(), 10);
    EXPECT_EQ(Form->Image->Height(), 8);
    EXPECT_EQ(ImagePixels(), Before);
  }
}

TEST_F(TBadImageSizeTest, RaisedInAHandlerItIsShownInTheErrorBoxAndNothingElseChanges) {
  for (const TBadSize& C : BadSizes()) {
    SCOPED_TRACE(C.Name);
    Boxes.clear();
    const std::vector<TPixel> Screen = ScreenPixels(), Image = ImagePixels();
    const int Clicks = Form->Clicks;
    bool Finished = false;
    // Captures the iteration's locals by reference, so it must be replaced before any click after
    // this round.
    Form->OnClick = [&](TImageForm& F) {
      C.Resize(*F.Image);
      Finished = true;
    };
    Driver.Click(*Form->Button1);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], TErrorBox::FormatText(C.Message));
    EXPECT_FALSE(Finished) << "the handler went on after the error";
    EXPECT_EQ(Form->Clicks, Clicks + 1);
    EXPECT_EQ(Form->Image->Width(), 10);
    EXPECT_EQ(Form->Image->Height(), 8);
    EXPECT_EQ(ImagePixels(), Image);
    EXPECT_EQ(ScreenPixels(), Screen);
    EXPECT_EQ(Driver.WidgetSet().Windows().size(), 1u) << "the box is gone";
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(Application->ExitCode(), 0);
  }
  // The program goes on: the next click resizes the image for real.
  Boxes.clear();
  // NoMemory is the last case, so this also shows that its failed allocation does not linger.
  Form->OnClick = [](TImageForm& F) { F.Image->SetSize(30, 20); };
  Driver.Click(*Form->Button1);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Form->Image->Width(), 30);
  EXPECT_EQ(Form->Image->Height(), 20);
}

}  // namespace
