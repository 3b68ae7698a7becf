// Fonts on Windows, the system font source: the platform's own rasteriser
// renders each glyph as a coverage mask, which the canvas blends into our
// framebuffer as it does everywhere. The toolkit's default name, "sans-serif",
// is the face the system uses for message boxes.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/fonts/win32/Win32Text.h"
#include "toolkit/graphics/FontSource.h"

namespace {

// The font the system uses for message boxes, at PixelSize pixels to the em.
LOGFONTW MessageFont(std::int32_t PixelSize) {
  NONCLIENTMETRICSW Metrics{};
  Metrics.cbSize = sizeof Metrics;
  LOGFONTW Font{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0))
    Font = Metrics.lfMessageFont;
  else
    Font.lfCharSet = DEFAULT_CHARSET;
  Font.lfHeight = -PixelSize;  // negative: the em's height, not the cell's
  Font.lfWidth = 0;
  return Font;
}

LOGFONTW NamedFont(const std::string& Name, std::int32_t PixelSize) {
  LOGFONTW Font = MessageFont(PixelSize);
  if (Name == "sans-serif") return Font;
  const std::wstring Wide = Widen(Name);
  Font.lfWeight = FW_NORMAL;
  Font.lfItalic = FALSE;
  lstrcpynW(Font.lfFaceName, Wide.c_str(), LF_FACESIZE);
  return Font;
}

class TGdiFace final : public TCachingFontFace {
 public:
  TGdiFace(HDC Dc, HFONT Font, const TEXTMETRICW& Metrics)
      : TCachingFontFace(Metrics.tmAscent, Metrics.tmDescent), Dc(Dc), Font(Font) {}
  ~TGdiFace() override {
    DeleteDC(Dc);
    DeleteObject(Font);
  }
  TGdiFace(const TGdiFace&) = delete;
  TGdiFace& operator=(const TGdiFace&) = delete;

  // The platform keeps the font, and the memory context is a handle.
  void Rest() override {}

 private:
  // The face's glyph index for Code; 0, its missing-glyph box, when it has none.
  WORD GlyphIndex(char32_t Code) const {
    if (Code > 0xFFFF) return 0;
    const wchar_t Unit = wchar_t(Code);
    WORD Index = 0;
    if (GetGlyphIndicesW(Dc, &Unit, 1, &Index, GGI_MARK_NONEXISTING_GLYPHS) != 1 || Index == 0xFFFF)
      return 0;
    return Index;
  }

  // A glyph the platform cannot render keeps its advance and draws nothing.
  std::optional<TGlyphImage> Render(char32_t Code) override {
    TGlyphImage G;
    static constexpr MAT2 Identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const UINT Format = GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX;
    const UINT Index = GlyphIndex(Code);
    GLYPHMETRICS Metrics{};
    const DWORD Size = GetGlyphOutlineW(Dc, Index, Format, &Metrics, 0, nullptr, &Identity);
    if (Size == GDI_ERROR) return G;
    G.Advance = Metrics.gmCellIncX;
    if (Size == 0) return G;  // no ink, such as a space
    std::vector<BYTE> Levels(Size);
    if (GetGlyphOutlineW(Dc, Index, Format, &Metrics, Size, Levels.data(), &Identity) == GDI_ERROR)
      return G;
    // Rows of 65 levels (0 to 64), each padded to a multiple of four bytes.
    const std::size_t Pitch = (std::size_t(Metrics.gmBlackBoxX) + 3) & ~std::size_t(3);
    if (Pitch * Metrics.gmBlackBoxY > Levels.size()) return G;
    G.Left = Metrics.gmptGlyphOrigin.x;
    G.Top = Metrics.gmptGlyphOrigin.y;
    G.Width = std::int32_t(Metrics.gmBlackBoxX);
    G.Height = std::int32_t(Metrics.gmBlackBoxY);
    G.Coverage.resize(std::size_t(G.Width) * std::size_t(G.Height));
    for (std::int32_t Y = 0; Y < G.Height; ++Y)
      for (std::int32_t X = 0; X < G.Width; ++X) {
        const unsigned Level = std::min<unsigned>(Levels[std::size_t(Y) * Pitch + std::size_t(X)], 64);
        G.Coverage[std::size_t(Y) * std::size_t(G.Width) + std::size_t(X)] =
            std::uint8_t((Level * 255 + 32) / 64);
      }
    return G;
  }

  HDC Dc;
  HFONT Font;
};

class TGdiFontSource final : public TFontSource {
 public:
  std::unique_ptr<TFontFace> OpenFace(const std::string& Name, std::int32_t PixelSize) override {
    const LOGFONTW Wanted = NamedFont(Name, PixelSize);
    HFONT Font = CreateFontIndirectW(&Wanted);
    if (!Font) return nullptr;
    HDC Dc = CreateCompatibleDC(nullptr);
    TEXTMETRICW Metrics{};
    if (!Dc || !SelectObject(Dc, Font) || !GetTextMetricsW(Dc, &Metrics)) {
      if (Dc) DeleteDC(Dc);
      DeleteObject(Font);
      return nullptr;
    }
    return std::make_unique<TGdiFace>(Dc, Font, Metrics);
  }
};

}  // namespace

TFontSource& SystemFontSource() {
  static TGdiFontSource Source;
  return Source;
}
