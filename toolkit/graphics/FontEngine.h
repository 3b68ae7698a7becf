#pragma once
// Fonts for the canvas: a face matched by name and size, with its glyphs
// rendered once as 8-bit coverage masks and kept for the life of the process.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "PenBrush.h"

// One rendered glyph. Coverage holds Height rows of Width bytes (0 = no ink,
// 255 = full ink); its top-left pixel lies Left pixels right of the pen and Top
// pixels above the baseline. Advance moves the pen to the next glyph.
struct TGlyphImage {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Advance = 0;
  std::vector<std::uint8_t> Coverage;
};

class TFontFace {
 public:
  virtual ~TFontFace() = default;
  // Rows above and below the baseline that the face's glyphs may use; a line
  // of text is Ascent + Descent rows high.
  virtual std::int32_t Ascent() const = 0;
  virtual std::int32_t Descent() const = 0;
  // The glyph for a Unicode code point (the face's missing-glyph box when it has
  // none); the reference stays valid for the life of the process.
  virtual const TGlyphImage& Glyph(char32_t Code) = 0;
};

// A face that renders each glyph the first time it is asked for and keeps it.
class TCachingFontFace : public TFontFace {
 public:
  const TGlyphImage& Glyph(char32_t Code) final;

 protected:
  // A glyph that cannot be rendered keeps its advance and draws nothing.
  virtual TGlyphImage Render(char32_t Code) = 0;

 private:
  std::unique_ptr<TGlyphImage> Ascii[128];
  std::unordered_map<char32_t, TGlyphImage> Others;
};

// The face for Font.Name at Font.Size points on a 96 dpi screen, from the
// platform's font source (GraphicsPlatform.h), looked up once per name and
// size. Returns nullptr when no font can be had; the first such failure is
// reported on stderr, once per process. Without a font source nothing is
// looked up, so a source installed later still serves every name.
TFontFace* FindFontFace(const TFont& Font);
// Looks the face up ahead of its first use where it can be had; a failure is
// neither reported nor kept, so the first use looks again.
void PrepareFontFace(const TFont& Font);

// The screen resolution that font sizes in points are taken at.
inline constexpr std::int32_t FontScreenDpi = 96;

// Pixel height of the em square for a size in points at 96 dpi (9 pt is 12 px);
// sizes are clamped to 1..1000 points.
std::int32_t FontPixelSize(std::int32_t Points);
