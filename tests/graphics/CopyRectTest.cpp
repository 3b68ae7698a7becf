// Pixel contract of TCanvas::CopyRect: clipping on both surfaces, mirroring,
// nearest-neighbour scaling, overlap on one surface, and the animation's band.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "ExpectedPictures.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/WideInt.h"

namespace {

// The source coordinate that destination coordinate X reads on one axis, or
// none: the source pixel under the destination pixel's centre, counted from the
// far edge when exactly one of the two extents is reversed.
std::optional<std::int64_t> SourceOf(std::int64_t X, std::int32_t D1, std::int32_t D2,
                                     std::int32_t S1, std::int32_t S2, std::int32_t SourceLimit) {
  // The extents are taken in 64 bits because INT32_MAX - INT32_MIN is 4294967295, which does not
  // fit in 32.
  const std::int64_t DestLow = std::min(D1, D2), DestSize = std::abs(std::int64_t(D2) - D1);
  const std::int64_t SourceLow = std::min(S1, S2), SourceSize = std::abs(std::int64_t(S2) - S1);
  if (X < DestLow || X >= DestLow + DestSize) return std::nullopt;
  const TWideInt I = X - DestLow;
  // This is (I + 1/2) * SourceSize / DestSize rounded down, with both halves doubled to stay in
  // integers. Reducing 6 columns to 3 gives 6/6, 18/6 and 30/6, so columns 1, 3 and 5. With equal
  // sizes it reduces to J = I.
  const std::int64_t J = std::int64_t((2 * I + 1) * SourceSize / (2 * TWideInt(DestSize)));
  // Two reversals cancel out, so a copy with both rectangles reversed is a plain one.
  const bool Mirror = (D2 < D1) != (S2 < S1);
  // Mirrored, J counts back from the last source pixel. For destination 6..0 and source 0..3, X =
  // 0 gives J = 0 and reads column 2.
  const std::int64_t Result = Mirror ? SourceLow + SourceSize - 1 - J : SourceLow + J;
  // A source pixel off its surface gives no value, so the destination pixel there keeps what it
  // had. The scale still comes from the unclipped rectangles; clipping first would shift the
  // pixels that remain.
  if (Result < 0 || Result >= SourceLimit) return std::nullopt;
  return Result;
}

// Applies the model to a destination snapshot; Changed receives the bounding box
// of the copied pixels, and Combine makes each one of its source pixel and the
// destination pixel there (a plain copy by default).
std::vector<TPixel> ExpectedCopy(std::vector<TPixel> Dest, const TPixelSurface& DestSize,
                                 const std::vector<TPixel>& Source, const TPixelSurface& SourceSize,
                                 const TRect& D, const TRect& S, TRect& Changed,
                                 const std::function<TPixel(TPixel S, TPixel D)>& Combine = {}) {
  // Cleared before the early return, so the caller gets an empty box when nothing is copied.
  Changed = {};
  // An empty source needs this check: SourceOf would compute J = 0 for it and could still name a
  // pixel to read.
  if (D.Width() == 0 || D.Height() == 0 || S.Width() == 0 || S.Height() == 0) return Dest;
  for (std::int32_t Y = 0; Y < DestSize.Height; ++Y)
    for (std::int32_t X = 0; X < DestSize.Width; ++X) {
      auto SX = SourceOf(X, D.Left, D.Right, S.Left, S.Right, SourceSize.Width);
      auto SY = SourceOf(Y, D.Top, D.Bottom, S.Top, S.Bottom, SourceSize.Height);
      // The axes are independent, and a pixel is copied only if both find a source coordinate on
      // the surface.
      if (!SX || !SY) continue;
      TPixel& To = Dest[std::size_t(Y) * DestSize.Width + X];
      const TPixel From = Source[std::size_t(*SY) * SourceSize.Width + *SX];
      // Formulas with ~ set the bits above the 24 colour bits, so a combined result is masked. A
      // plain copy passes the source pixel through as it is.
      To = Combine ? Combine(From, To) & 0x00FFFFFF : From;
      // The box grows for every copied pixel, even one whose value stays the same. A copy of equal
      // sizes reports only pixels that differed, so a test comparing this box with the damage
      // needs data that changes at the box's edges.
      Changed = UnionRect(Changed, {X, Y, X + 1, Y + 1});
    }
  return Dest;
}

// Dest and Source may be reversed, empty or far off their surfaces. Name identifies the case in
// failure messages and, through CaseName, in the names of the parameterized tests.
struct TCopyCase {
  const char* Name;
  TRect Dest;
  TRect Source;
};
// GoogleTest finds this overload by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TCopyCase& C, std::ostream* Out) { *Out << C.Name; }

// Source 8 x 6 with distinct pixels, destination 10 x 7.
const TCopyCase CopyCases[] = {
    {"inside both", {1, 1, 5, 4}, {2, 1, 6, 4}},
    {"source past its right edge", {0, 0, 5, 2}, {5, 0, 10, 2}},
    {"source past its bottom edge", {0, 1, 3, 5}, {0, 4, 3, 8}},
    {"source at negative origin", {2, 2, 6, 6}, {-2, -1, 2, 3}},
    {"source larger than its surface", {0, 0, 10, 7}, {-1, -1, 9, 6}},
    {"source off its surface", {0, 0, 4, 4}, {20, 20, 24, 24}},
    {"destination past top left", {-2, -1, 4, 3}, {0, 0, 6, 4}},
    {"destination past bottom right", {7, 5, 12, 9}, {0, 0, 5, 4}},
    {"destination off its surface", {INT32_MIN, 0, INT32_MIN + 4, 3}, {0, 0, 4, 3}},
    {"int32 extremes on both", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
     {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
    {"to int32 maximum", {0, 0, INT32_MAX, INT32_MAX}, {0, 0, INT32_MAX, INT32_MAX}},
    {"both reversed copy plainly", {5, 3, 0, 0}, {6, 3, 1, 0}},
    {"destination reversed mirrors columns", {5, 0, 0, 2}, {0, 0, 5, 2}},
    {"source reversed mirrors rows", {0, 0, 4, 3}, {0, 3, 4, 0}},
    {"mirrored past the source edge", {6, 0, 0, 1}, {4, 0, 10, 1}},
    {"mirrored at int32 extremes", {INT32_MAX, 0, INT32_MIN, 1}, {INT32_MIN, 0, INT32_MAX, 1}},
    {"zero width destination", {1, 1, 1, 4}, {0, 0, 3, 3}},
    {"zero height source", {1, 1, 4, 4}, {0, 2, 3, 2}},
    {"magnified", {0, 0, 10, 7}, {1, 1, 4, 3}},
    {"reduced", {1, 1, 4, 3}, {0, 0, 8, 6}},
    {"magnified past the source edge", {0, 0, 6, 2}, {6, 0, 9, 1}},
    {"scaled from int32 extremes", {0, 0, 10, 7}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
    {"centre of a huge source", {4, 0, 5, 1}, {-1073741824, 0, 1073741830, 1}},
    {"scaled to int32 maximum", {0, 0, INT32_MAX, INT32_MAX}, {0, 0, 2, 2}},
};

class CopyRectContract : public ::testing::TestWithParam<TCopyCase> {};

// The model and the canvas work from the same starting pixels, and every pixel of the destination
// is compared, so a write outside the clipped area fails as surely as a wrong copy.
TEST_P(CopyRectContract, CopiesWhatLiesOnBothSurfaces) {
  const TCopyCase& C = GetParam();
  TTestSurface Source(8, 6), Dest(10, 7);
  Source.FillPattern();
  TRect Changed;
  // Computed before the copy, because the model needs the destination as it was.
  const auto Expected = ExpectedCopy(Dest.Snapshot(), Dest.Pixels(), Source.Snapshot(),
                                     Source.Pixels(), C.Dest, C.Source, Changed);

  Dest.Canvas.CopyRect(C.Dest, &Source.Canvas, C.Source);

  EXPECT_EQ(Dest.Snapshot(), Expected);
  EXPECT_EQ(Dest.Damage, DamageOf(Changed));
  EXPECT_TRUE(Dest.GuardsIntact());
  // The source is only read, so it must report no damage of its own.
  EXPECT_TRUE(Source.Damage.empty());
}

// GoogleTest accepts only unique names made of letters, digits and underscores here, so the spaced
// case names go through CaseName. Two cases must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Cases, CopyRectContract, ::testing::ValuesIn(CopyCases),
                         [](const auto& Info) { return CaseName(Info.param.Name); });

// Every named copy mode, by the formula it stands for with the brush's colour
// as the pattern P, on a plain, a scaled, a mirrored and an overlapping copy.
TEST(CopyRectModes, EachModeCombinesSourceDestinationAndPatternAsItsNameSays) {
  using TCombine = TPixel (*)(TPixel P, TPixel S, TPixel D);
  const struct {
    const char* Name;
    TCopyMode Mode;
    // The lambdas capture nothing, so they convert to plain function pointers. The brush pixel
    // therefore comes in as the parameter P, and ExpectedCopy masks off the high bits that ~ sets.
    TCombine Combine;
  } Modes[] = {
      {"Blackness", cmBlackness, [](TPixel, TPixel, TPixel) { return TPixel(0); }},
      {"DstInvert", cmDstInvert, [](TPixel, TPixel, TPixel D) { return ~D; }},
      {"MergeCopy", cmMergeCopy, [](TPixel P, TPixel S, TPixel) { return P & S; }},
      {"MergePaint", cmMergePaint, [](TPixel, TPixel S, TPixel D) { return ~S | D; }},
      {"NotSrcCopy", cmNotSrcCopy, [](TPixel, TPixel S, TPixel) { return ~S; }},
      {"NotSrcErase", cmNotSrcErase, [](TPixel, TPixel S, TPixel D) { return ~(S | D); }},
      {"PatCopy", cmPatCopy, [](TPixel P, TPixel, TPixel) { return P; }},
      {"PatInvert", cmPatInvert, [](TPixel P, TPixel, TPixel D) { return P ^ D; }},
      {"PatPaint", cmPatPaint, [](TPixel P, TPixel S, TPixel D) { return P | ~S | D; }},
      {"SrcAnd", cmSrcAnd, [](TPixel, TPixel S, TPixel D) { return S & D; }},
      {"SrcCopy", cmSrcCopy, [](TPixel, TPixel S, TPixel) { return S; }},
      {"SrcErase", cmSrcErase, [](TPixel, TPixel S, TPixel D) { return S & ~D; }},
      {"SrcInvert", cmSrcInvert, [](TPixel, TPixel S, TPixel D) { return S ^ D; }},
      {"SrcPaint", cmSrcPaint, [](TPixel, TPixel S, TPixel D) { return S | D; }},
      {"Whiteness", cmWhiteness, [](TPixel, TPixel, TPixel) { return TPixel(0x00FFFFFF); }},
  };
  // The last name is compared as text in the loop below to choose a single surface. If it is
  // changed in one place only, that case quietly becomes a copy between two surfaces.
  const TCopyCase Geometries[] = {
      {"equal sizes", {1, 1, 5, 4}, {2, 1, 6, 4}},
      {"magnified", {0, 0, 10, 7}, {1, 1, 4, 3}},
      {"mirrored", {5, 0, 0, 2}, {0, 0, 5, 2}},
      {"overlapping on one surface", {2, 1, 7, 5}, {1, 1, 6, 5}},
  };
  // The three components differ, so a pattern with its channels swapped would not match.
  const TColor BrushColor = RGBToColor(0x3C, 0xA5, 0x0F);
  for (const auto& M : Modes)
    for (const TCopyCase& G : Geometries) {
      // Fifteen modes times four geometries share these expectations, and the trace tells which of
      // the 60 combinations failed.
      SCOPED_TRACE(std::string(M.Name) + ", " + G.Name);
      const bool OneSurface = G.Name == std::string("overlapping on one surface");
      TTestSurface Source(8, 6), Dest(10, 7);
      Source.FillPattern();
      // The destination gets a varied picture of its own, unlike the source's, so that formulas
      // using D are tested on many different bit combinations.
      for (std::int32_t Y = 0; Y < 7; ++Y)
        for (std::int32_t X = 0; X < 10; ++X) Dest.At(X, Y) = TTestSurface::Pattern(X + 3, Y + 9) ^ 0x005A5A5A;
      // For the overlapping geometry the source is the destination itself, and the patterned
      // Source goes unused.
      TTestSurface& From = OneSurface ? Dest : Source;
      Dest.Canvas.CopyMode = M.Mode;
      Dest.Canvas.Brush.Color = BrushColor;
      const TPixel P = ColorToPixel(BrushColor);
      TRect Changed;
      // Both snapshots predate the copy. On one surface each pixel must therefore combine the old
      // source with the old destination, never with a result already written.
      const auto Expected =
          ExpectedCopy(Dest.Snapshot(), Dest.Pixels(), From.Snapshot(), From.Pixels(), G.Dest, G.Source, Changed,
                       [&](TPixel S, TPixel D) { return M.Combine(P, S, D); });
      Dest.Canvas.CopyRect(G.Dest, &From.Canvas, G.Source);
      EXPECT_EQ(Dest.Snapshot(), Expected);
      EXPECT_EQ(Dest.Damage, DamageOf(Changed));
      EXPECT_TRUE(Dest.GuardsIntact());
    }
}

// Pins the model's scaling rule: each destination pixel takes the source pixel under its centre.
TEST(CopyRectScaling, TakesTheSourcePixelUnderEachCentre) {
  struct TCase {
    TRect Dest, Source;
    std::vector<std::int32_t> Columns;  // source column per destination column 0.., -1 untouched
  };
  // The third case shows uneven steps: for 5 columns from 2, (2I + 1) * 2 / 10 is 0, 0, 1, 1, 1.
  // In the last, the third source column would be 8, past a surface 8 wide, so its two destination
  // columns stay untouched.
  const TCase Cases[] = {
      {{0, 0, 6, 1}, {0, 0, 3, 1}, {0, 0, 1, 1, 2, 2}},
      {{0, 0, 3, 1}, {0, 0, 6, 1}, {1, 3, 5}},
      {{0, 0, 5, 1}, {0, 0, 2, 1}, {0, 0, 1, 1, 1}},
      {{6, 0, 0, 1}, {0, 0, 3, 1}, {2, 2, 1, 1, 0, 0}},
      {{0, 0, 6, 1}, {6, 0, 9, 1}, {6, 6, 7, 7, -1, -1}},
  };
  for (const TCase& C : Cases) {
    TTestSurface Source(8, 1), Dest(8, 1);
    Source.FillPattern();
    Dest.Canvas.CopyRect(C.Dest, &Source.Canvas, C.Source);
    // These columns are written out by hand and checked without SourceOf, so a mistake in the
    // model's arithmetic cannot hide behind the same mistake in the canvas.
    for (std::size_t X = 0; X < C.Columns.size(); ++X)
      EXPECT_EQ(Dest.At(std::int32_t(X), 0),
                C.Columns[X] < 0 ? BackgroundPixel : TTestSurface::Pattern(C.Columns[X], 0))
          << "dest " << C.Dest << " source " << C.Source << " column " << X;
  }
}

// Source and destination on one 10 x 7 surface, compared with the model applied to a snapshot.
const TCopyCase OverlapCases[] = {
    {"down right", {2, 1, 8, 6}, {0, 0, 6, 5}},
    {"up left", {0, 0, 6, 5}, {2, 1, 8, 6}},
    {"right along the rows", {1, 0, 10, 7}, {0, 0, 9, 7}},
    {"left along the rows", {0, 0, 9, 7}, {1, 0, 10, 7}},
    {"down", {0, 1, 10, 7}, {0, 0, 10, 6}},
    {"up", {0, 0, 10, 6}, {0, 1, 10, 7}},
    {"down left past the edge", {-1, 2, 9, 9}, {0, 0, 10, 7}},
    {"magnified in place", {0, 0, 10, 7}, {2, 1, 7, 5}},
    {"reduced in place", {3, 2, 8, 5}, {0, 0, 10, 7}},
    {"mirrored in place", {10, 0, 0, 7}, {0, 0, 10, 7}},
};

class CopyRectOverlap : public ::testing::TestWithParam<TCopyCase> {};

// The result must be as if the whole source had been read first. Shifting right in ascending
// column order, for example, would copy column 0 into 1 and then that same value into 2, smearing
// it along the row.
TEST_P(CopyRectOverlap, ReadsEverySourcePixelBeforeOverwritingIt) {
  const TCopyCase& C = GetParam();
  TTestSurface T(10, 7);
  T.FillPattern();
  const auto Before = T.Snapshot();
  TRect Changed;
  // Before serves as both the old destination and the source, so the model never reads a pixel it
  // has already replaced.
  const auto Expected = ExpectedCopy(Before, T.Pixels(), Before, T.Pixels(), C.Dest, C.Source, Changed);

  T.Canvas.CopyRect(C.Dest, &T.Canvas, C.Source);

  EXPECT_EQ(T.Snapshot(), Expected);
  EXPECT_EQ(T.Damage, DamageOf(Changed));
  EXPECT_TRUE(T.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyRectOverlap, ::testing::ValuesIn(OverlapCases),
                         [](const auto& Info) { return CaseName(Info.param.Name); });

// Rows are fetched one at a time and only Width pixels of each are taken, so the result is packed:
// pixel (X, Y) is at Y * Width + X however the surface spaces its rows.
std::vector<TPixel> SnapshotOf(const TPixelSurface& S) {
  std::vector<TPixel> Result;
  for (std::int32_t Y = 0; Y < S.Height; ++Y) Result.insert(Result.end(), S.Row(Y), S.Row(Y) + S.Width);
  return Result;
}

// Bitmaps of equal width have adjacent rows on both sides, so whole-width copies
// between them, or within one, move as one block.
TEST(CopyRect, WholeRowsBetweenAndWithinBitmapsOfOneWidth) {
  // The prefix of each name decides below whether one bitmap or two take part. In the second case
  // source rows -2 and -1 do not exist, so destination rows 0 and 1 stay as they were and rows 2
  // and 3 get source rows 0 and 1.
  const TCopyCase Cases[] = {
      {"between, down past the bottom", {0, 2, 5, 7}, {0, 0, 5, 5}},
      {"between, from above the top", {0, 0, 5, 4}, {0, -2, 5, 2}},
      {"within, down", {0, 1, 5, 4}, {0, 0, 5, 3}},
      {"within, up", {0, 0, 5, 3}, {0, 1, 5, 4}},
      {"within, part of the width", {1, 1, 5, 4}, {0, 0, 4, 3}},
  };
  for (const TCopyCase& C : Cases) {
    TBitmap A, B;
    // The widths must match for the whole-width path, while the heights differ so that clipping at
    // the bottom falls on different rows in A and B.
    A.SetSize(5, 4);
    B.SetSize(5, 6);
    const TPixelSurface& PA = A.Canvas().Surface();
    for (std::int32_t Y = 0; Y < 4; ++Y)
      for (std::int32_t X = 0; X < 5; ++X) PA.Row(Y)[X] = TTestSurface::Pattern(X, Y);
    const bool Within = std::string(C.Name).starts_with("within");
    TBitmap& Dest = Within ? A : B;
    const TPixelSurface& PD = Dest.Canvas().Surface();
    TRect Changed;
    // When Dest is A, PD and PA are the same surface. The model gets copies taken beforehand, so
    // overlapping rows are still judged against the old pixels.
    const auto Expected = ExpectedCopy(SnapshotOf(PD), PD, SnapshotOf(PA), PA, C.Dest, C.Source, Changed);

    Dest.Canvas().CopyRect(C.Dest, &A.Canvas(), C.Source);

    EXPECT_EQ(SnapshotOf(PD), Expected) << C.Name;
  }
}

// A copy of equal sizes reports only the box of the pixels it changed, so the
// band's restore presents the old cloud's place, not the whole band.
TEST(CopyRect, DamagesOnlyTheBoxOfThePixelsThatDiffered) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::int32_t, std::int32_t>> Differing;  // pixels of Dest set apart
    TRect Damage;
  };
  const TCase Cases[] = {
      {"none", {}, {}},
      {"one in the middle", {{4, 3}}, {4, 3, 5, 4}},
      {"first and last of a row", {{0, 2}, {9, 2}}, {0, 2, 10, 3}},
      {"two rows apart", {{2, 1}, {6, 4}}, {2, 1, 7, 5}},
      {"corners", {{0, 0}, {9, 6}}, {0, 0, 10, 7}},
  };
  for (const TCase& C : Cases) {
    TTestSurface Source(10, 7), Dest(10, 7);
    Source.FillPattern();
    Dest.FillPattern();
    // Both surfaces hold the same pattern except at these pixels, which makes them the only ones
    // the copy has to change.
    for (auto [X, Y] : C.Differing) Dest.At(X, Y) = BackgroundPixel;
    Dest.Canvas.CopyRect({0, 0, 10, 7}, &Source.Canvas, {0, 0, 10, 7});
    EXPECT_EQ(Dest.Snapshot(), Source.Snapshot()) << C.Name;
    EXPECT_EQ(Dest.Damage, DamageOf(C.Damage)) << C.Name;
    EXPECT_TRUE(Dest.GuardsIntact()) << C.Name;
  }
  // Within one surface: a row shifted onto itself where most pixels repeat.
  TTestSurface T(10, 1);
  // Columns 0 to 5 hold one value and 6 to 9 hold distinct ones.
  for (std::int32_t X = 0; X < 10; ++X) T.At(X, 0) = X < 6 ? BackgroundPixel : TTestSurface::Pattern(X, 0);
  T.Canvas.CopyRect({1, 0, 10, 1}, &T.Canvas, {0, 0, 9, 1});
  for (std::int32_t X = 0; X < 10; ++X)
    EXPECT_EQ(T.At(X, 0), X < 7 ? BackgroundPixel : TTestSurface::Pattern(X - 1, 0)) << X;
  // Columns 1 to 5 receive the value they already had. Column 6 turns to background and 7 to 9
  // take their left neighbour's pixel, so the box runs from 6 up to, but not including, 10.
  EXPECT_EQ(T.Damage, DamageOf({6, 0, 10, 1}));
}

TEST(CopyRect, NullSourceOrEmptyRectangleDoesNothingAtAll) {
  TTestSurface Source(8, 6), Dest(10, 7);
  Source.FillPattern();
  const auto Before = Dest.Snapshot();
  Dest.Canvas.CopyRect({0, 0, 4, 4}, nullptr, {0, 0, 4, 4});
  // Each of these four calls has exactly one zero extent, so the width and height checks on both
  // rectangles are exercised separately.
  Dest.Canvas.CopyRect({0, 0, 0, 4}, &Source.Canvas, {0, 0, 4, 4});
  Dest.Canvas.CopyRect({0, 0, 4, 0}, &Source.Canvas, {0, 0, 4, 4});
  Dest.Canvas.CopyRect({0, 0, 4, 4}, &Source.Canvas, {2, 0, 2, 4});
  Dest.Canvas.CopyRect({0, 0, 4, 4}, &Source.Canvas, {0, 3, 4, 3});
  EXPECT_EQ(Dest.Snapshot(), Before);
  EXPECT_TRUE(Dest.Damage.empty());
  // Neither surface may even be asked for, so the null and empty checks have to come before the
  // surface requests.
  EXPECT_EQ(Dest.Requests + Source.Requests, 0);
}

TEST(CopyRect, RequiresBothSurfacesBeforeCopying) {
  TTestSurface Source(8, 6), Dest(10, 7);
  Source.FillPattern();
  const auto Before = Dest.Snapshot();
  Source.Refuse = true;
  EXPECT_THROW(Dest.Canvas.CopyRect({0, 0, 4, 4}, &Source.Canvas, {0, 0, 4, 4}), std::runtime_error);
  // Only the source's count is checked, so the order in which the two surfaces are requested is
  // left open.
  EXPECT_EQ(Source.Requests, 1);
  Source.Refuse = false;
  Dest.Refuse = true;
  EXPECT_THROW(Dest.Canvas.CopyRect({0, 0, 4, 4}, &Source.Canvas, {0, 0, 4, 4}), std::runtime_error);
  // Checked after both refusals: whichever surface is refused, the destination keeps its pixels
  // and reports no damage.
  EXPECT_EQ(Dest.Snapshot(), Before);
  EXPECT_TRUE(Dest.Damage.empty());
}

// A copy repeated between two bitmaps compares only what was written to the
// destination since the last one; whatever happened between the two copies,
// the second leaves the area equal to the source.
TEST(CopyRect, ARepeatedCopyBetweenBitmapsSeesEveryWriteSinceTheLast) {
  // The area leaves a margin on all sides of the 12 x 8 bitmaps, so the cases can write inside it,
  // outside it or across its edge.
  const TRect Area{2, 1, 10, 7};
  struct TCase {
    const char* Name;
    std::function<void(TBitmap& Source, TBitmap& Dest, TBitmap& Other)> Between;
  };
  // This leaves its colour in the bitmap's brush, which later drawing on that bitmap uses until it
  // is set again.
  auto Fill = [](TBitmap& B, const TRect& R, TColor C) {
    B.Canvas().Brush.Color = C;
    B.Canvas().FillRect(R);
  };
  const TCase Cases[] = {
      {"nothing", [](TBitmap&, TBitmap&, TBitmap&) {}},
      {"the destination drawn inside the area", [&](TBitmap&, TBitmap& D, TBitmap&) { Fill(D, {3, 2, 6, 4}, clYellow); }},
      {"the destination drawn across the area's edge",
       [&](TBitmap&, TBitmap& D, TBitmap&) { Fill(D, {0, 0, 4, 8}, clYellow); }},
      {"the destination drawn outside the area", [&](TBitmap&, TBitmap& D, TBitmap&) { Fill(D, {10, 0, 12, 8}, clYellow); }},
      {"two drawings on the destination far apart",
       [&](TBitmap&, TBitmap& D, TBitmap&) {
         // A single pixel in the area's top left corner, and below it an ellipse that extends past
         // the bottom right. Both writes must be noticed, not just the latest.
         Fill(D, {2, 1, 3, 2}, clYellow);
         D.Canvas().Pen.Style = psClear;
         D.Canvas().Ellipse(6, 3, 11, 8);
       }},
      {"the source drawn", [&](TBitmap& S, TBitmap&, TBitmap&) { Fill(S, {4, 3, 8, 5}, clYellow); }},
      {"the source written through its surface",
       [](TBitmap& S, TBitmap&, TBitmap&) { S.Canvas().Surface().Row(4)[5] = 0x123456; }},
      {"the source shrunk and grown again",
       [](TBitmap& S, TBitmap&, TBitmap&) {
         S.SetSize(5, 5);
         S.SetSize(12, 8);
       }},
      {"the destination shrunk and grown again",
       [](TBitmap&, TBitmap& D, TBitmap&) {
         D.SetSize(5, 5);
         D.SetSize(12, 8);
       }},
      {"another bitmap copied onto the destination",
       [&](TBitmap&, TBitmap& D, TBitmap& O) { D.Canvas().CopyRect(Area, &O.Canvas(), Area); }},
      {"another area of the source copied onto the destination",
       [&](TBitmap& S, TBitmap& D, TBitmap&) { D.Canvas().CopyRect({2, 1, 6, 5}, &S.Canvas(), {6, 3, 10, 7}); }},
      {"the destination copied onto the source",
       [&](TBitmap& S, TBitmap& D, TBitmap& O) {
         // The source takes on yellow pixels from the destination, then the destination's area is
         // covered with the other bitmap. Both sides have changed since the last copy, so nothing
         // remembered about either may be reused.
         Fill(D, {0, 0, 12, 8}, clYellow);
         S.Canvas().CopyRect({3, 2, 9, 6}, &D.Canvas(), {3, 2, 9, 6});
         D.Canvas().CopyRect(Area, &O.Canvas(), Area);
       }},
  };
  for (const TCase& C : Cases) {
    TBitmap Source, Dest, Other;
    for (TBitmap* B : {&Source, &Dest, &Other}) B->SetSize(12, 8);
    const TPixelSurface& PS = Source.Canvas().Surface();
    for (std::int32_t Y = 0; Y < 8; ++Y)
      for (std::int32_t X = 0; X < 12; ++X) PS.Row(Y)[X] = TTestSurface::Pattern(X, Y);
    Fill(Dest, {0, 0, 12, 8}, clBlue);
    Fill(Other, {0, 0, 12, 8}, clWhite);
    Dest.Canvas().CopyRect(Area, &Source.Canvas(), Area);
    Dest.Canvas().Pen.Style = psClear;
    Dest.Canvas().Brush.Color = clWhite;
    Dest.Canvas().Ellipse(4, 2, 9, 6);  // what the next copy wipes
    // This second copy already follows a drawing on the destination, so the step under test starts
    // from a repeated copy, as in an animation, and not from a first one.
    Dest.Canvas().CopyRect(Area, &Source.Canvas(), Area);

    C.Between(Source, Dest, Other);
    // Taken after Between, because pixels outside the area must keep whatever that step left
    // there. The area itself is filled in from the source further down.
    std::vector<TPixel> Expected = SnapshotOf(Dest.Canvas().Surface());
    Dest.Canvas().CopyRect(Area, &Source.Canvas(), Area);

    // The source is read only now: asking for its surface before the copy would
    // tell the copy that it may have changed.
    const TPixelSurface& S = Source.Canvas().Surface();
    for (std::int32_t Y = Area.Top; Y < Area.Bottom; ++Y)
      for (std::int32_t X = Area.Left; X < Area.Right; ++X) Expected[std::size_t(Y) * 12 + X] = S.Row(Y)[X];
    EXPECT_EQ(SnapshotOf(Dest.Canvas().Surface()), Expected) << C.Name;
  }
}

// A copy within one bitmap changes its own source when the two overlap, so the
// same copy again is a new one: a row shifted right twice moves two columns.
TEST(CopyRect, ACopyWithinOneBitmapRepeatedCopiesAgain) {
  TBitmap B;
  B.SetSize(10, 1);
  TPixel* Row = B.Canvas().Surface().Row(0);
  for (std::int32_t X = 0; X < 10; ++X) Row[X] = TTestSurface::Pattern(X, 0);
  B.Canvas().CopyRect({1, 0, 10, 1}, &B.Canvas(), {0, 0, 9, 1});
  B.Canvas().CopyRect({1, 0, 10, 1}, &B.Canvas(), {0, 0, 9, 1});
  // The row is fetched again after the copies instead of relying on the earlier pointer.
  Row = B.Canvas().Surface().Row(0);
  // Column 0 is never written. The first copy gives 0, 0, 1, 2 and so on, the second 0, 0, 0, 1,
  // so column X holds the pattern of X - 2, or of 0 for the first three.
  for (std::int32_t X = 0; X < 10; ++X) EXPECT_EQ(Row[X], TTestSurface::Pattern(std::max(X - 2, 0), 0)) << X;
}

// The animation's tick, many times over, on bitmaps (whose copies remember
// what they left equal) and on plain targets (whose copies compare all): the
// pixels and the damage of every tick agree.
TEST(CopyRect, TheBandsRestoreOnBitmapsMatchesACopyThatComparesAll) {
  const TRect Band{0, 10, 60, 40};
  TBitmap Store, View;
  // The store needs 40 rows because the band is kept at its own coordinates, rows 10 to 39. The
  // view is 10 rows taller, so some of it lies below the band.
  Store.SetSize(60, 40);
  View.SetSize(60, 50);
  TTestSurface Plain(60, 50), PlainStore(60, 40);
  // Both targets get identical drawings, so any later difference comes from how the copies are
  // done.
  for (TCanvas* C : {&View.Canvas(), &Plain.Canvas}) {
    C->Brush.Color = clBlue;
    C->FillRect({0, 0, 60, 50});
    C->Brush.Color = clYellow;
    C->Ellipse(5, 5, 25, 30);
  }
  Store.Canvas().CopyRect(Band, &View.Canvas(), Band);
  PlainStore.Canvas.CopyRect(Band, &Plain.Canvas, Band);
  // The shapes span X to X + 30. At -30 they lie wholly left of the view and from 60 on wholly
  // right of it, so the run covers entering, crossing and leaving.
  for (std::int32_t X = -30; X < 70; ++X) {
    Plain.Damage.clear();
    // The restore wipes the previous tick's ellipses, which lie in rows 12 to 27 and so inside the
    // band. Anything it missed would remain as a trail.
    View.Canvas().CopyRect(Band, &Store.Canvas(), Band);
    Plain.Canvas.CopyRect(Band, &PlainStore.Canvas, Band);
    for (TCanvas* C : {&View.Canvas(), &Plain.Canvas}) {
      C->Pen.Style = psClear;
      C->Brush.Color = clWhite;
      C->Ellipse(X, 15, X + 20, 25);
      C->Ellipse(X + 8, 12, X + 30, 28);
    }
    // A fatal check, since one wrong tick would carry over into those after it.
    ASSERT_EQ(SnapshotOf(View.Canvas().Surface()), Plain.Snapshot()) << "tick at " << X;
  }
}

// The animation: a 597 x 100 band at rows 40..139 from a 100-row store whose
// rows 40..99 hold the saved background.
TEST(CopyRect, BandFromAShortStoreRestoresItsRowsAndLeavesTheRestAlone) {
  const TRect Band{0, 40, 597, 140};
  TBitmap Store;
  Store.SetWidth(597);
  Store.SetHeight(100);
  TTestSurface View(597, 400);
  View.FillPattern();
  const auto Saved = View.Snapshot();

  // The band keeps its coordinates in the store, so rows 100 to 139 have nowhere to go and are
  // dropped.
  Store.Canvas().CopyRect(Band, &View.Canvas, Band);
  const TPixelSurface& Kept = Store.Canvas().Surface();
  // Every 37th column is enough of a sample here; the restored view is checked pixel by pixel
  // below. Rows 0 to 39 were never copied to and still show the black of a new bitmap.
  for (std::int32_t Y = 0; Y < 100; ++Y)
    for (std::int32_t X = 0; X < 597; X += 37)
      ASSERT_EQ(Kept.Row(Y)[X], Y < 40 ? ColorToPixel(clBlack) : TTestSurface::Pattern(X, Y))
          << X << ", " << Y;

  // The view is blanked so that restored rows stand out from untouched ones, and the damage of
  // that fill is discarded before the copy under test.
  View.Canvas.Brush.Color = clWhite;
  View.Canvas.FillRect({0, 0, 597, 400});
  View.Damage.clear();
  View.Canvas.CopyRect(Band, &Store.Canvas(), Band);

  for (std::int32_t Y = 0; Y < 400; ++Y)
    for (std::int32_t X = 0; X < 597; ++X) {
      const TPixel Want = Y >= 40 && Y < 100 ? Saved[std::size_t(Y) * 597 + X] : ColorToPixel(clWhite);
      ASSERT_EQ(View.At(X, Y), Want) << X << ", " << Y;
    }
  // The box ends at row 100, not 140, because the store has no pixels for the remaining 40 rows.
  EXPECT_EQ(View.Damage, DamageOf({0, 40, 597, 100}));
  EXPECT_TRUE(View.GuardsIntact());
}

}  // namespace
