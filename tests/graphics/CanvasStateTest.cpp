// A canvas's tools: their defaults, their persistence across operations, and the
// surface every operation requires before it draws.
#include <functional>

#include "ExpectedPictures.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GraphicsPlatform.h"

namespace {

// The expectations are non-fatal, so one run reports every default that differs rather than
// stopping at the first.
void ExpectDefaults(const TCanvas& C) {
  EXPECT_EQ(C.Pen.Style, psSolid);
  EXPECT_EQ(C.Pen.Color, clBlack);
  EXPECT_EQ(C.Pen.Width, 1);
  EXPECT_EQ(C.Brush.Style, bsSolid);
  EXPECT_EQ(C.Brush.Color, clWhite);
  // The literal pins the number itself. ToolsKeepTheirValuesAcrossOperations compares the same
  // untouched field with cmSrcCopy, so the two must stay equal.
  EXPECT_EQ(C.CopyMode, 13369376);
}

TEST(CanvasState, NewCanvasesStartWithTheDefaultTools) {
  TTestSurface T(4, 4);
  ExpectDefaults(T.Canvas);
  TBitmap B;
  ExpectDefaults(B.Canvas());
}

// The default pen outlines in black and the default brush fills in white.
TEST(CanvasState, DefaultToolsDrawBlackOutlineWhiteFill) {
  TTestSurface T(4, 4);
  T.Canvas.Rectangle(0, 0, 4, 4);
  EXPECT_EQ(T.Picture({{ColorToPixel(clBlack), 'K'}, {ColorToPixel(clWhite), 'W'}}),
            Rows("KKKK"
                 "KWWK"
                 "KWWK"
                 "KKKK",
                 4));
}

// A system colour is the platform's at the time it is drawn, and the default
// platform's button face is 0x00F0F0F0.
TEST(CanvasState, ASystemColourIsDrawnAsThePlatformGivesIt) {
  struct TPlatform final : TGraphicsPlatform {
    TColor Face = RGBToColor(1, 2, 3);
    // The role asked for is ignored and Face is read on each call, so changing Face between two
    // drawings shows whether the colour was looked up again.
    TColor SystemColor(TSystemColor) override { return Face; }
  } Platform;
  TTestSurface T(3, 1);
  T.Canvas.Brush.Color = clBtnFace;
  T.Canvas.FillRect({0, 0, 1, 1});
  // Platform is a local object, so the previous platform has to be put back before the test ends.
  TGraphicsPlatform* Previous = SetGraphicsPlatform(&Platform);
  T.Canvas.FillRect({1, 0, 2, 1});
  // Only the platform's answer changes here. The pen below gets the same clBtnFace and must come
  // out in the new colour.
  Platform.Face = RGBToColor(4, 5, 6);
  T.Canvas.Pen.Color = clBtnFace;
  T.Canvas.MoveTo(2, 0);
  T.Canvas.LineTo(3, 0);
  SetGraphicsPlatform(Previous);
  EXPECT_EQ(T.At(0, 0), 0x00F0F0F0u);
  EXPECT_EQ(T.At(1, 0), ColorToPixel(RGBToColor(1, 2, 3)));
  EXPECT_EQ(T.At(2, 0), ColorToPixel(RGBToColor(4, 5, 6)));
  // Only the low 24 bits survive: 0x7F123456 gives 0x00123456.
  EXPECT_EQ(ColorToRGB(SystemColorBit | 0x7F123456), 0x00123456u) << "a system colour of no known role";
}

TEST(CanvasState, ToolsKeepTheirValuesAcrossOperations) {
  TTestSurface T(10, 10), Other(10, 10);
  TCanvas& C = T.Canvas;
  C.Pen.Style = psClear;
  C.Pen.Color = clYellow;
  C.Brush.Color = clBlue;
  C.Rectangle(0, 0, 5, 5);
  C.FillRect({1, 1, 3, 3});
  C.CopyRect({0, 0, 4, 4}, &Other.Canvas, {0, 0, 4, 4});
  C.DrawFocusRect({0, 0, 4, 4});
  C.MoveTo(0, 9);
  C.LineTo(9, 9);
  EXPECT_EQ(C.Pen.Style, psClear);
  EXPECT_EQ(C.Pen.Color, clYellow);
  EXPECT_EQ(C.Pen.Width, 1);
  EXPECT_EQ(C.Brush.Style, bsSolid);
  EXPECT_EQ(C.Brush.Color, clBlue);
  EXPECT_EQ(C.CopyMode, cmSrcCopy);

  // The next rectangle still uses them: clear pen, blue fill one short of the box.
  T.Canvas.Rectangle(5, 5, 8, 8);
  EXPECT_EQ(T.At(5, 5), ColorToPixel(clBlue));
  EXPECT_EQ(T.At(6, 6), ColorToPixel(clBlue));
  // No earlier operation reaches this pixel either, so it shows the background only if the last
  // rectangle stops short of it.
  EXPECT_EQ(T.At(7, 7), BackgroundPixel);
}

TEST(CanvasState, EveryOperationRequiresTheSurfaceBeforeDrawing) {
  const std::pair<const char*, std::function<void(TCanvas&, TCanvas&)>> Operations[] = {
      {"Rectangle", [](TCanvas& C, TCanvas&) { C.Rectangle(0, 0, 4, 4); }},
      {"FillRect", [](TCanvas& C, TCanvas&) { C.FillRect({0, 0, 4, 4}); }},
      {"DrawFocusRect", [](TCanvas& C, TCanvas&) { C.DrawFocusRect({0, 0, 4, 4}); }},
      {"LineTo", [](TCanvas& C, TCanvas&) { C.LineTo(4, 4); }},
      {"CopyRect", [](TCanvas& C, TCanvas& Source) { C.CopyRect({0, 0, 4, 4}, &Source, {0, 0, 4, 4}); }},
  };
  for (const auto& [Name, Operation] : Operations) {
    // New surfaces for each operation start the request count and the damage list afresh, so the
    // exact counts below belong to one operation.
    TTestSurface T(4, 4), Source(4, 4, 0x00123456);
    T.Refuse = true;
    EXPECT_THROW(Operation(T.Canvas, Source.Canvas), std::runtime_error) << Name;
    // The refused request must be the only one: the operation neither retries nor carries on.
    EXPECT_EQ(T.Requests, 1) << Name;
    EXPECT_EQ(T.Picture({{BackgroundPixel, '.'}}), Rows("................", 4)) << Name;
    EXPECT_TRUE(T.Damage.empty()) << Name;

    T.Refuse = false;
    // The same call on the same surface now succeeds and reports one damaged area, which proves
    // that the refused call had something to draw.
    Operation(T.Canvas, Source.Canvas);
    EXPECT_EQ(T.Damage.size(), 1u) << Name;
  }
}

}  // namespace
