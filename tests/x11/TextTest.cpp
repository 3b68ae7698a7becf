// Canvas text: glyphs from the fontconfig font source and FreeType, blended by our code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "tests/support/LoadedLibrary.h"
#include "toolkit/fonts/fontconfig/FontFileLookup.h"
#include "toolkit/fonts/fontconfig/FreeTypeFace.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/FontEngine.h"
#include "toolkit/graphics/FontSource.h"
#include "toolkit/graphics/GraphicsPlatform.h"

namespace {

// Text finds its fonts as it does in the program on this platform.
class TFontconfigPlatform final : public TGraphicsPlatform {
 public:
  TFontSource* Fonts() override { return &SystemFontSource(); }
};
TFontconfigPlatform Platform;

class TMemoryTarget final : public TCanvasTarget {
 public:
  TMemoryTarget(std::int32_t Width, std::int32_t Height, TPixel Fill)
      : Memory(std::size_t(Width) * std::size_t(Height), Fill), Pixels{Memory.data(), Width, Height, Width} {}
  const TPixelSurface& RequireSurface() override { return Pixels; }
  void Damaged(const TRect& Area) override { Damage.push_back(Area); }
  TPixel At(std::int32_t X, std::int32_t Y) const { return Pixels.Row(Y)[X]; }

  std::vector<TPixel> Memory;
  TPixelSurface Pixels;
  std::vector<TRect> Damage;
};

constexpr TPixel Sky = 0x0000FF;  // blue background
constexpr TColor Red = RGBToColor(255, 0, 0);

class TTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGraphicsPlatform(&Platform);
    if (!FindFontFace(TFont{})) GTEST_SKIP() << "no font is installed";
  }
};

TEST_F(TTextTest, NinePointTextIsTwelvePixelsAndExtentBoundsTheInk) {
  EXPECT_EQ(FontPixelSize(9), 12);
  for (const char* Text : {"Button1", "OK", "Cancel", "Wg|"}) {
    SCOPED_TRACE(Text);
    TMemoryTarget T(200, 40, Sky);
    TCanvas C(T);
    const TSize Extent = C.TextExtent(Text);
    EXPECT_GE(Extent.Height, 12);
    EXPECT_LE(Extent.Height, 18);
    EXPECT_GT(Extent.Width, 0);
    C.TextAt(20, 10, Text);
    TRect Ink;
    for (std::int32_t Y = 0; Y < 40; ++Y)
      for (std::int32_t X = 0; X < 200; ++X)
        if (T.At(X, Y) != Sky) Ink = UnionRect(Ink, {X, Y, X + 1, Y + 1});
    ASSERT_FALSE(Ink.IsEmpty());
    // A glyph may overhang its advance by a pixel or two, never the line.
    EXPECT_GE(Ink.Left, 20 - 2);
    EXPECT_LE(Ink.Right, 20 + Extent.Width + 2);
    EXPECT_GE(Ink.Top, 10);
    EXPECT_LE(Ink.Bottom, 10 + Extent.Height);
    ASSERT_EQ(T.Damage.size(), 1u);
    EXPECT_EQ(IntersectRect(T.Damage[0], Ink), Ink) << "damage must cover every changed pixel";
  }
  TMemoryTarget T(10, 10, Sky);
  TCanvas C(T);
  EXPECT_EQ(C.TextExtent("").Width, 0);
  EXPECT_EQ(C.TextExtent("AB").Width, C.TextExtent("A").Width + C.TextExtent("B").Width);
  TFont Large;
  Large.Size = 18;
  C.Font = Large;
  EXPECT_NEAR(C.TextExtent("Button1").Height, 2 * TCanvas(T).TextExtent("Button1").Height, 3);
}

TEST_F(TTextTest, GlyphsBlendFromTheBackgroundToTheFontColour) {
  TMemoryTarget T(120, 30, Sky);
  TCanvas C(T);
  C.Font.Color = Red;
  C.TextAt(5, 5, "Il1 Hello");
  int Full = 0, Partial = 0;
  for (TPixel P : T.Memory) {
    if (P == Sky) continue;
    const int R = int(P >> 16) & 0xFF, G = int(P >> 8) & 0xFF, B = int(P) & 0xFF;
    ASSERT_EQ(G, 0) << std::hex << P;
    ASSERT_NEAR(R + B, 255, 1) << std::hex << P;  // on the line from blue to red
    (P == 0xFF0000 ? Full : Partial)++;
  }
  EXPECT_GT(Full, 10) << "stems are fully inked in the font colour";
  EXPECT_GT(Partial, 0) << "edges are antialiased";
}

// The part of a string drawn near or past the surface's edges matches the same
// part drawn well inside a larger surface.
TEST_F(TTextTest, TextIsClippedToTheSurfaceAtAnyPosition) {
  TMemoryTarget Reference(400, 100, Sky);
  TCanvas RefCanvas(Reference);
  RefCanvas.TextAt(100, 40, "Sky Wg");
  const struct {
    std::int32_t X, Y;
  } Cases[] = {{-3, -5}, {-20, 2}, {25, 12}, {10, -10}, {0, 0}, {30, 18}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.X) + ", " + std::to_string(Case.Y));
    TMemoryTarget T(40, 20, Sky);
    TCanvas C(T);
    C.TextAt(Case.X, Case.Y, "Sky Wg");
    for (std::int32_t Y = 0; Y < 20; ++Y)
      for (std::int32_t X = 0; X < 40; ++X)
        ASSERT_EQ(T.At(X, Y), Reference.At(X - Case.X + 100, Y - Case.Y + 40)) << X << ", " << Y;
    for (const TRect& D : T.Damage) EXPECT_EQ(IntersectRect(D, T.Pixels.Bounds()), D);
  }
  for (const auto& Far : {std::pair{INT32_MAX, INT32_MAX}, std::pair{INT32_MIN, INT32_MIN},
                          std::pair{INT32_MIN, 5}, std::pair{INT32_MAX - 3, 0}}) {
    TMemoryTarget T(40, 20, Sky);
    TCanvas C(T);
    C.TextAt(Far.first, Far.second, "Sky Wg");
    EXPECT_TRUE(T.Damage.empty());
    for (TPixel P : T.Memory) ASSERT_EQ(P, Sky);
  }
}

TEST_F(TTextTest, MalformedUtf8DrawsOneReplacementGlyphPerBadByte) {
  TMemoryTarget T(10, 10, Sky);
  TCanvas C(T);
  const std::int32_t Replacement = C.TextExtent("\xEF\xBF\xBD").Width;
  const std::int32_t E = C.TextExtent("e").Width;
  const struct {
    const char* Name;
    std::string Text;
    std::int32_t Width;
  } Cases[] = {
      {"StrayByte", "\xFF", Replacement},
      {"TruncatedAtEnd", "e\xC3", E + Replacement},
      {"TruncatedThreeByte", "\xE2\x82", 2 * Replacement},
      {"Overlong", "\xC0\xAF", 2 * Replacement},
      {"Surrogate", "\xED\xA0\x80", 3 * Replacement},
      {"BeyondUnicode", "\xF4\x90\x80\x80", 4 * Replacement},
      {"ValidFourByte", "e\xF0\x9F\x98\x80" "e", 2 * E + C.TextExtent("\xF0\x9F\x98\x80").Width},
  };
  for (const auto& Case : Cases) EXPECT_EQ(C.TextExtent(Case.Text).Width, Case.Width) << Case.Name;
}

// A button repaints its caption often; once its glyphs are cached that costs
// no allocation.
TEST_F(TTextTest, RedrawingCachedTextAllocatesNothing) {
  TMemoryTarget T(100, 30, Sky);
  TCanvas C(T);
  C.TextAt(3, 3, "Button1");
  T.Damage.reserve(8);
  const std::size_t Before = AllocationCount();
  C.TextAt(3, 3, "Button1");
  const TSize Extent = C.TextExtent("Button1");
  EXPECT_EQ(AllocationCount(), Before);
  EXPECT_GT(Extent.Width, 0);
}

void ExpectSameGlyph(const TGlyphImage& A, const TGlyphImage& B) {
  EXPECT_EQ(A.Left, B.Left);
  EXPECT_EQ(A.Top, B.Top);
  EXPECT_EQ(A.Width, B.Width);
  EXPECT_EQ(A.Height, B.Height);
  EXPECT_EQ(A.Advance, B.Advance);
  EXPECT_EQ(A.Coverage, B.Coverage);
}

// The font engine is loaded while glyphs are rendered, unloaded when every
// face rests, and a face that rested renders the glyphs it has not kept as
// one that never rested does: same size, same ink.
TEST_F(TTextTest, FacesRestWithoutTheFontEngineAndRenderAfterwardsAsBefore) {
  TMemoryTarget T(100, 30, Sky);
  TCanvas C(T);
  C.TextAt(3, 3, "Button1");
  RestFontFaces();
  EXPECT_FALSE(LibraryLoaded("libfreetype"));
  C.TextAt(3, 3, "Button1");  // every glyph kept: nothing to load
  EXPECT_FALSE(LibraryLoaded("libfreetype"));

  std::unique_ptr<TFontFace> Rested = SystemFontSource().OpenFace("sans-serif", 12);
  std::unique_ptr<TFontFace> Awake = SystemFontSource().OpenFace("sans-serif", 12);
  ASSERT_TRUE(Rested && Awake);
  EXPECT_TRUE(LibraryLoaded("libfreetype"));
  Rested->Glyph('H');
  Rested->Rest();
  for (char32_t Code : {U'x', U'g', U'%', U'\u00E9'}) {
    SCOPED_TRACE(std::to_string(Code));
    ExpectSameGlyph(Rested->Glyph(Code), Awake->Glyph(Code));
    EXPECT_GT(Rested->Glyph(Code).Advance, 0);
  }
  Rested->Rest();
  EXPECT_TRUE(LibraryLoaded("libfreetype"));  // the other face still holds it
  Awake->Rest();
  EXPECT_FALSE(LibraryLoaded("libfreetype"));
}

// A glyph asked for while its face cannot be opened again draws nothing that
// time and is not kept: once the file is back it is rendered.
TEST_F(TTextTest, AGlyphThatCannotBeRenderedNowIsRenderedTheNextTime) {
  std::string File;
  int Index = 0;
  ASSERT_TRUE(FindFontFile("sans-serif", 12, File, Index));
  const std::string Copy = "/tmp/sky-font-" + std::to_string(getpid()) + ".ttf";
  const std::string Away = Copy + ".away";
  {
    std::ifstream In(File, std::ios::binary);
    std::ofstream Out(Copy, std::ios::binary);
    Out << In.rdbuf();
  }
  std::unique_ptr<TFontFace> Face = OpenFreeTypeFace(Copy, Index, 12);
  ASSERT_TRUE(Face);
  Face->Rest();
  ASSERT_EQ(std::rename(Copy.c_str(), Away.c_str()), 0);
  const TGlyphImage& Missing = Face->Glyph('Q');
  EXPECT_EQ(Missing.Advance, 0);
  EXPECT_TRUE(Missing.Coverage.empty());
  ASSERT_EQ(std::rename(Away.c_str(), Copy.c_str()), 0);
  EXPECT_GT(Face->Glyph('Q').Advance, 0);
  EXPECT_FALSE(Face->Glyph('Q').Coverage.empty());
  Face->Rest();
  std::remove(Copy.c_str());
}

// In a child process whose fontconfig knows no fonts.
TEST(TNoFontTest, WithoutFontsTextIsLeftOutAndSaidOnceOnStderr) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string Config = "/tmp/sky-no-fonts-" + std::to_string(getpid()) + ".conf";
        std::ofstream(Config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        setenv("FONTCONFIG_FILE", Config.c_str(), 1);
        SetGraphicsPlatform(&Platform);
        TMemoryTarget T(50, 20, Sky);
        TCanvas C(T);
        C.TextAt(0, 0, "Button1");
        C.TextAt(0, 0, "OK");
        const TSize Extent = C.TextExtent("Button1");
        std::remove(Config.c_str());
        bool Untouched = T.Damage.empty();
        for (TPixel P : T.Memory) Untouched = Untouched && P == Sky;
        std::exit(Untouched && Extent == TSize{} ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "^[^\n]*no font found for \"sans-serif\"[^\n]*\n$");
}

}  // namespace
