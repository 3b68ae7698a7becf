// Text on a canvas: glyphs from the font engine, blended into the surface here.
#include <algorithm>
#include <cstdint>
#include <string>

#include "Canvas.h"
#include "FontEngine.h"

namespace {

// Blends Color into the pixels under glyph G with its top-left at (X, Y):
// each pixel moves from its colour towards Color by coverage/255, rounded;
// coverage 0 leaves a pixel alone and 255 sets it to Color. Clipped to S;
// returns the rectangle of pixels it may have changed (empty if none).
TRect BlendGlyph(const TPixelSurface& S, std::int64_t X, std::int64_t Y, const TGlyphImage& G,
                 TPixel Color) {
  const TRect Area = S.Clip(X, Y, X + G.Width, Y + G.Height);
  if (Area.IsEmpty()) return {};
  const std::int64_t L = Area.Left, T = Area.Top, R = Area.Right, B = Area.Bottom;
  const std::uint32_t Cr = (Color >> 16) & 0xFF, Cg = (Color >> 8) & 0xFF, Cb = Color & 0xFF;
  for (std::int64_t Row = T; Row < B; ++Row) {
    const std::uint8_t* Cov = G.Coverage.data() + (Row - Y) * G.Width + (L - X);
    TPixel* P = S.Row(std::int32_t(Row)) + L;
    for (std::int64_t Col = L; Col < R; ++Col, ++Cov, ++P) {
      const std::uint32_t A = *Cov;
      if (A == 0) continue;
      if (A == 255) {
        *P = Color;
        continue;
      }
      const std::uint32_t D = *P, Na = 255 - A;
      const std::uint32_t Or = (Cr * A + ((D >> 16) & 0xFF) * Na + 127) / 255;
      const std::uint32_t Og = (Cg * A + ((D >> 8) & 0xFF) * Na + 127) / 255;
      const std::uint32_t Ob = (Cb * A + (D & 0xFF) * Na + 127) / 255;
      *P = (Or << 16) | (Og << 8) | Ob;
    }
  }
  return Area;
}

}  // namespace

// The pen starts at X on the baseline Ascent rows below Y; the background is
// left as it was (text is transparent), and only inked pixels change.
void TCanvas::TextAt(std::int32_t X, std::int32_t Y, const std::string& Text) {
  const TPixelSurface& S = Surface();
  TFontFace* Face = FindFontFace(Font);
  if (!Face || Text.empty()) return;
  const TPixel Color = ColorToPixel(Font.Color);
  const std::int64_t Baseline = std::int64_t(Y) + Face->Ascent();
  std::int64_t PenX = X;
  TRect Changed;
  for (std::size_t Pos = 0; Pos < Text.size();) {
    const TGlyphImage& G = Face->Glyph(NextCodePoint(Text, Pos));
    Changed = UnionRect(Changed, BlendGlyph(S, PenX + G.Left, Baseline - G.Top, G, Color));
    PenX += G.Advance;
  }
  if (!Changed.IsEmpty()) Target.Damaged(Changed);
}

// The sum of the glyphs' advances by the face's line height; {0, 0} without a font.
TSize TCanvas::TextExtent(const std::string& Text) {
  TFontFace* Face = FindFontFace(Font);
  if (!Face) return {};
  std::int64_t Width = 0;
  for (std::size_t Pos = 0; Pos < Text.size();) Width += Face->Glyph(NextCodePoint(Text, Pos)).Advance;
  return {std::int32_t(std::min<std::int64_t>(Width, INT32_MAX)), Face->Ascent() + Face->Descent()};
}
