// The captions' font on Windows: text drawn through our canvas in the
// toolkit's default font is the platform's own drawing of the same text with
// TextOutW in the system's message-box font at the font's size.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/TestSurface.h"
#include "toolkit/graphics/FontEngine.h"
#include "toolkit/graphics/FontSource.h"
#include "toolkit/graphics/GraphicsPlatform.h"

namespace {

constexpr std::int32_t Width = 120, Height = 30;
constexpr TPixel White = 0x00FFFFFF;

struct TSystemFonts final : TGraphicsPlatform {
  TFontSource* Fonts() override { return &SystemFontSource(); }
};

// Text in black on white at (X, Y), as the platform's GDI draws it with Font,
// read back as our pixels; and the text's extent as GDI measures it.
struct TPlatformText {
  std::vector<TPixel> Pixels;
  TSize Extent;
};
TPlatformText PlatformText(const LOGFONTW& Font, std::int32_t X, std::int32_t Y, const std::wstring& Text) {
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof Info.bmiHeader;
  Info.bmiHeader.biWidth = Width;
  Info.bmiHeader.biHeight = -Height;  // top-down, as our surfaces
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiHeader.biCompression = BI_RGB;
  void* Bits = nullptr;
  const HDC Dc = CreateCompatibleDC(nullptr);
  const HBITMAP Bitmap = CreateDIBSection(Dc, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  const HFONT Handle = CreateFontIndirectW(&Font);
  TPlatformText Out;
  if (Dc && Bitmap && Bits && Handle) {
    const HGDIOBJ OldBitmap = SelectObject(Dc, Bitmap);
    const HGDIOBJ OldFont = SelectObject(Dc, Handle);
    const RECT All{0, 0, Width, Height};
    FillRect(Dc, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(Dc, TRANSPARENT);
    SetTextColor(Dc, RGB(0, 0, 0));
    TextOutW(Dc, X, Y, Text.c_str(), int(Text.size()));
    SIZE Extent{};
    GetTextExtentPoint32W(Dc, Text.c_str(), int(Text.size()), &Extent);
    Out.Extent = {Extent.cx, Extent.cy};
    GdiFlush();
    const auto* P = static_cast<const TPixel*>(Bits);
    Out.Pixels.assign(P, P + Width * Height);
    for (TPixel& Pixel : Out.Pixels) Pixel &= 0x00FFFFFF;
    SelectObject(Dc, OldFont);
    SelectObject(Dc, OldBitmap);
  }
  if (Handle) DeleteObject(Handle);
  if (Bitmap) DeleteObject(Bitmap);
  if (Dc) DeleteDC(Dc);
  return Out;
}

LOGFONTW MessageFont() {
  NONCLIENTMETRICSW Metrics{};
  Metrics.cbSize = sizeof Metrics;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0));
  return Metrics.lfMessageFont;
}

// Where two drawings of a text disagree in their ink. The platform may draw
// small sizes without smoothing (as a face's own rules ask), so ours, always
// smoothed, is to ink every pixel it inks and at most a pixel's fringe beyond.
struct TInkDifference {
  int Missing = 0;  // pixels the platform inked and we left white
  int Beyond = 0;   // pixels we inked more than a pixel away from the platform's ink
};

TInkDifference CompareInk(const std::vector<TPixel>& Ours, const std::vector<TPixel>& Platform) {
  TInkDifference D;
  auto Inked = [&](const std::vector<TPixel>& P, std::int32_t X, std::int32_t Y) {
    return X >= 0 && Y >= 0 && X < Width && Y < Height && P[std::size_t(Y * Width + X)] != White;
  };
  for (std::int32_t Y = 0; Y < Height; ++Y)
    for (std::int32_t X = 0; X < Width; ++X) {
      D.Missing += Inked(Platform, X, Y) && !Inked(Ours, X, Y);
      bool Near = false;
      for (std::int32_t Dy = -1; Dy <= 1; ++Dy)
        for (std::int32_t Dx = -1; Dx <= 1; ++Dx) Near = Near || Inked(Platform, X + Dx, Y + Dy);
      D.Beyond += Inked(Ours, X, Y) && !Near;
    }
  return D;
}

TEST(Win32Fonts, ACaptionIsDrawnInTheMessageBoxFontWhereThePlatformDrawsIt) {
  TSystemFonts Platform;
  TGraphicsPlatform* Previous = SetGraphicsPlatform(&Platform);
  TTestSurface Ours(Width, Height, White);
  Ours.Canvas.Font.Color = clBlack;  // otherwise the toolkit's default font, as a button's caption has it
  Ours.Canvas.TextAt(4, 5, "Button1");
  const TSize OurExtent = Ours.Canvas.TextExtent("Button1");
  SetGraphicsPlatform(Previous);
  ASSERT_GT(Ours.CountNot(White), 0);

  LOGFONTW Font = MessageFont();
  Font.lfHeight = -FontPixelSize(TFont().Size);  // the em's height, as the toolkit asks for it
  Font.lfWidth = 0;
  const TPlatformText Same = PlatformText(Font, 4, 5, L"Button1");
  EXPECT_EQ(OurExtent, Same.Extent) << "the advances and the line height";
  const TInkDifference D = CompareInk(Ours.Snapshot(), Same.Pixels);
  EXPECT_EQ(D.Missing, 0);
  EXPECT_EQ(D.Beyond, 0);
  // The comparison tells fonts apart: a larger size of the same face differs.
  Font.lfHeight -= 3;
  const TPlatformText Larger = PlatformText(Font, 4, 5, L"Button1");
  const TInkDifference L = CompareInk(Ours.Snapshot(), Larger.Pixels);
  EXPECT_GT(L.Missing + L.Beyond, 0);
}

}  // namespace
