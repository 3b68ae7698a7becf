#pragma once
// Fonts for the canvas: a face matched by name and size, with its glyphs
// rendered once as 8-bit coverage masks and kept for the life of the process.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
  // Lets go of what rendering takes beyond the glyphs kept (a font engine
  // loaded for it, the open file); the next glyph not yet kept takes it again.
  virtual void Rest() = 0;
};

// A face that renders each glyph the first time it is asked for and keeps it.
class TCachingFontFace : public TFontFace {
 public:
  TCachingFontFace(std::int32_t Ascent, std::int32_t Descent) : AscentPx(Ascent), DescentPx(Descent) {}
  std::int32_t Ascent() const final { return AscentPx; }
  std::int32_t Descent() const final { return DescentPx; }
  // A glyph that cannot be rendered now draws nothing and has no advance, and
  // is asked for again the next time.
  const TGlyphImage& Glyph(char32_t Code) final;

 protected:
  // A glyph that cannot be loaded keeps its advance and draws nothing; nullopt
  // when nothing can be rendered now (the font engine or the file cannot be
  // had), so that nothing is kept.
  virtual std::optional<TGlyphImage> Render(char32_t Code) = 0;

 private:
  std::int32_t AscentPx;
  std::int32_t DescentPx;
  std::unique_ptr<TGlyphImage> Ascii[128];
  std::unordered_map<char32_t, TGlyphImage> Others;
};

// The face for Font.Name at Font.Size points on a 96 dpi screen, from the
// platform's font source (GraphicsPlatform.h), looked up once per source,
// name and size: a platform with another source gets that source's faces.
// Returns nullptr when no font can be had; the first such failure is reported
// on stderr, once per process. Without a font source nothing is looked up, so
// a source installed later still serves every name.
TFontFace* FindFontFace(const TFont& Font);
// Looks the face up ahead of its first use where it can be had; a failure is
// neither reported nor kept, so the first use looks again.
void PrepareFontFace(const TFont& Font);
// Renders ahead the glyphs of Text (UTF-8) in Font's face, where it has been
// looked up already.
void PrepareGlyphs(const TFont& Font, const std::string& Text);
// Rests every face that rendered since the last call; cheap when none did.
void RestFontFaces();

// The next code point of UTF-8 Text from byte Pos on, advancing Pos; a
// malformed or truncated sequence yields U+FFFD and consumes one byte.
char32_t NextCodePoint(const std::string& Text, std::size_t& Pos);

// The screen resolution that font sizes in points are taken at.
inline constexpr std::int32_t FontScreenDpi = 96;

// Pixel height of the em square for a size in points at 96 dpi (9 pt is 12 px);
// sizes are clamped to 1..1000 points.
std::int32_t FontPixelSize(std::int32_t Points);
