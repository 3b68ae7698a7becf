// TCanvas::Ellipse beyond the recorded cases: position and clipping, reversed
// corners, the box as a hard limit, int32-extreme boxes, clear brush, damage,
// wide pens, and no allocation.
#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "tests/support/AllocationCounter.h"
#include "EllipseTestSupport.h"

namespace {

const TPixel Bg = ColorToPixel(TestBackground);
const TPixel Br = ColorToPixel(TestBrush);
const TPixel Pn = ColorToPixel(TestPen);

// A few recorded cases by pen and size: well-formed, eccentric with empty rows, thin.
std::vector<TFootprintCase> SomeReferenceCases() {
  const std::vector<std::pair<int, int>> Sizes = {{7, 5}, {48, 13}, {3, 25}, {4, 40}, {2, 5}, {17, 1}};
  std::vector<TFootprintCase> Picked;
  for (const char* Name : {"ellipse-clear.txt", "ellipse-solid.txt", "ellipse-scene-sizes.txt"})
    for (const TFootprintCase& C : ReferenceCases(Name)) {
      const bool Scene = std::string(Name) == "ellipse-scene-sizes.txt";
      for (const auto& [W, H] : Sizes)
        if (Scene || (C.Width == W && C.Height == H)) {
          Picked.push_back(C);
          break;
        }
    }
  return Picked;
}

TEST(EllipseCanvas, RecordedFootprintsDoNotDependOnPosition) {
  const std::vector<TFootprintCase> Cases = SomeReferenceCases();
  ASSERT_FALSE(Cases.empty()) << "GDI reference data not found at " << SKY_GDI_REFERENCE_DIR;
  for (const TFootprintCase& Case : Cases) {
    const std::int64_t W = Case.Width, H = Case.Height;
    // Inside, at negative coordinates, and cut by each edge of a 64 x 48 surface.
    const std::vector<std::pair<std::int64_t, std::int64_t>> Offsets = {
        {13, 7}, {-5, -3}, {-W / 2, H / 3}, {64 - W / 2, -H / 2}, {5, 48 - H / 3}, {-W, 0}};
    for (const auto& [X, Y] : Offsets) {
      TTestCanvas C(64, 48, Case.SolidPen);
      C.Canvas.Ellipse(std::int32_t(X), std::int32_t(Y), std::int32_t(X + W), std::int32_t(Y + H));
      const std::string D = FirstDifference(C.Target, Case, X, Y);
      EXPECT_TRUE(D.empty()) << D;
      EXPECT_TRUE(C.Target.GuardsIntact());
    }
  }
}

// Large boxes cut by a small surface far from their middle rows paint what the
// same box paints on a surface that holds it whole.
TEST(EllipseCanvas, ClippedLargeBoxesMatchTheWholeDrawing) {
  struct TCase {
    std::int32_t W, H;
    std::vector<std::pair<std::int32_t, std::int32_t>> Offsets;  // of the box on a 97 x 61 surface
  };
  const std::vector<TCase> Cases = {
      {2000, 1500, {{-1500, -1300}, {-950, -1460}, {-10, -700}, {-1960, -20}, {-600, -5}}},
      {333, 500, {{-300, -450}, {-150, -200}, {40, -480}}},
      {4000, 90, {{-2000, -40}, {-3950, -50}, {-100, 0}}},
      {9, 3000, {{30, -2950}, {40, -10}, {44, -1500}}},
  };
  for (const TCase& Case : Cases)
    for (const bool Solid : {false, true}) {
      TTestCanvas Whole(Case.W, Case.H, Solid);
      Whole.Canvas.Ellipse(0, 0, Case.W, Case.H);
      for (const auto& Offset : Case.Offsets) {
        const std::int32_t X = Offset.first, Y = Offset.second;
        TTestCanvas Part(97, 61, Solid);
        Part.Canvas.Ellipse(X, Y, X + Case.W, Y + Case.H);
        const auto Want = [&](std::int64_t PX, std::int64_t PY) {
          const std::int64_t BX = PX - X, BY = PY - Y;
          if (BX < 0 || BY < 0 || BX >= Case.W || BY >= Case.H) return Bg;
          return Whole.Target.At(std::int32_t(BX), std::int32_t(BY));
        };
        const std::string Label = (Solid ? "solid " : "clear ") + std::to_string(Case.W) + "x" +
                                  std::to_string(Case.H) + " at " + std::to_string(X) + "," +
                                  std::to_string(Y);
        const std::string D = FirstDifference(Part.Target, Want, Label, X, Y);
        EXPECT_TRUE(D.empty()) << D;
        EXPECT_TRUE(Part.Target.GuardsIntact()) << Label;
      }
    }
}

TEST(EllipseCanvas, ReversedCornersAreSwappedFirst) {
  const std::vector<TRect> Boxes = {{3, 4, 40, 25}, {5, 5, 12, 30}, {-7, -3, 20, 9}, {10, 10, 11, 12}};
  for (const TRect& R : Boxes)
    for (const bool Solid : {false, true}) {
      TTestCanvas Want(48, 32, Solid);
      Want.Canvas.Ellipse(R.Left, R.Top, R.Right, R.Bottom);
      for (const TRect& Q : {TRect{R.Right, R.Bottom, R.Left, R.Top},
                             TRect{R.Right, R.Top, R.Left, R.Bottom},
                             TRect{R.Left, R.Bottom, R.Right, R.Top}}) {
        TTestCanvas Got(48, 32, Solid);
        Got.Canvas.Ellipse(Q.Left, Q.Top, Q.Right, Q.Bottom);
        const std::string D = FirstDifference(
            Got.Target, [&](std::int64_t X, std::int64_t Y) {
              return Want.Target.At(std::int32_t(X), std::int32_t(Y));
            },
            "reversed " + std::to_string(Q.Left) + "," + std::to_string(Q.Top) + "," +
                std::to_string(Q.Right) + "," + std::to_string(Q.Bottom));
        EXPECT_TRUE(D.empty()) << D;
      }
    }
}

// Sizes beyond the recorded ones keep the recorded shape rules: nothing outside
// the box, one span per row, mirror symmetry, and for well-formed boxes every
// row painted and every edge of the box touched.
TEST(EllipseCanvas, LargerBoxesStayInsideTheirBoxAndKeepTheirShape) {
  const std::vector<std::pair<std::int32_t, std::int32_t>> Sizes = {
      {200, 37}, {333, 500}, {1000, 3}, {3, 1000}, {4, 999}, {1001, 1000}, {640, 211}};
  for (const auto& [W, H] : Sizes)
    for (const bool Solid : {false, true}) {
      const std::string Label =
          (Solid ? "solid " : "clear ") + std::to_string(W) + "x" + std::to_string(H);
      TTestCanvas C(W + 4, H + 4, Solid);
      C.Canvas.Ellipse(2, 2, 2 + W, 2 + H);
      const TTestSurface& T = C.Target;
      const bool WellFormed = std::min(W, H) >= 5 && std::max(W, H) <= 3 * std::min(W, H);
      std::int32_t Left = W, Right = -1, Top = H, Bottom = -1;
      for (std::int32_t Y = 0; Y < H + 4; ++Y) {
        std::int32_t First = -1, Last = -1, Count = 0;
        for (std::int32_t X = 0; X < W + 4; ++X) {
          if (T.At(X, Y) == Bg) continue;
          ASSERT_TRUE(X >= 2 && X < W + 2 && Y >= 2 && Y < H + 2)
              << Label << ": painted outside the box at " << X - 2 << "," << Y - 2;
          ASSERT_EQ(T.At(X, Y), T.At(W + 3 - X, Y)) << Label << ": not mirrored at " << X - 2;
          ASSERT_EQ(T.At(X, Y), T.At(X, H + 3 - Y)) << Label << ": not mirrored at row " << Y - 2;
          if (First < 0) First = X;
          Last = X;
          ++Count;
        }
        if (First < 0) {
          EXPECT_TRUE(!WellFormed || Y < 2 || Y >= H + 2) << Label << ": empty row " << Y - 2;
          continue;
        }
        ASSERT_EQ(Count, Last - First + 1) << Label << ": row " << Y - 2 << " is not one span";
        Left = std::min(Left, First - 2);
        Right = std::max(Right, Last - 2);
        Top = std::min(Top, Y - 2);
        Bottom = std::max(Bottom, Y - 2);
      }
      if (WellFormed) {
        EXPECT_EQ(Rect(Left, Top, Right + 1, Bottom + 1), Rect(0, 0, W, H)) << Label;
      }
    }
}

// Boxes with int32-extreme corners around a 64 x 64 surface paint exactly what
// their geometry puts there, and nothing outside the surface.
struct TExtremeCase {
  TRect Box;
  // Expected pixel at (X, Y) for a clear pen and for a solid pen.
  TPixel (*Clear)(std::int32_t X, std::int32_t Y);
  TPixel (*Solid)(std::int32_t X, std::int32_t Y);
};

TEST(EllipseCanvas, ExtremeBoxesPaintOnlyInsideTheSurface) {
  constexpr std::int32_t Min = INT32_MIN, Max = INT32_MAX;
  const auto AllBrush = [](std::int32_t, std::int32_t) { return Br; };
  const std::vector<TExtremeCase> Cases = {
      // The surface lies near the middle of the whole-range ellipse: inside.
      {{Min, Min, Max, Max}, AllBrush, AllBrush},
      {{Max, Max, Min, Min}, AllBrush, AllBrush},
      // The flat top row crosses the surface at row 10.
      {{Min, 10, Max, Max},
       [](std::int32_t, std::int32_t Y) { return Y < 10 ? Bg : Br; },
       [](std::int32_t, std::int32_t Y) { return Y < 10 ? Bg : Y == 10 ? Pn : Br; }},
      // The bottom row at row 53.
      {{Min, Min, Max, 54},
       [](std::int32_t, std::int32_t Y) { return Y > 53 ? Bg : Br; },
       [](std::int32_t, std::int32_t Y) { return Y > 53 ? Bg : Y == 53 ? Pn : Br; }},
      // The steep left edge at column 10.
      {{10, Min, Max, Max},
       [](std::int32_t X, std::int32_t) { return X < 10 ? Bg : Br; },
       [](std::int32_t X, std::int32_t) { return X < 10 ? Bg : X == 10 ? Pn : Br; }},
      // The right edge at column 40 of a box reaching far left.
      {{Min, Min + 7, 41, Max - 3},
       [](std::int32_t X, std::int32_t) { return X > 40 ? Bg : Br; },
       [](std::int32_t X, std::int32_t) { return X > 40 ? Bg : X == 40 ? Pn : Br; }},
      // Very tall and narrow, very wide and flat, through the surface: inside.
      {{-5, Min, 70, Max}, AllBrush, AllBrush},
      {{Min, -5, Max, 70}, AllBrush, AllBrush},
      // Entirely beside the surface.
      {{Min, Min, Min + 5, Max}, [](std::int32_t, std::int32_t) { return Bg; },
       [](std::int32_t, std::int32_t) { return Bg; }},
      {{Min, Max - 3, Max, Max}, [](std::int32_t, std::int32_t) { return Bg; },
       [](std::int32_t, std::int32_t) { return Bg; }},
  };
  for (const TExtremeCase& Case : Cases)
    for (const bool Solid : {false, true}) {
      const TRect& B = Case.Box;
      const std::string Label = std::string(Solid ? "solid " : "clear ") + "(" +
                                std::to_string(B.Left) + "," + std::to_string(B.Top) + "," +
                                std::to_string(B.Right) + "," + std::to_string(B.Bottom) + ")";
      TTestCanvas C(64, 64, Solid);
      C.Canvas.Ellipse(B.Left, B.Top, B.Right, B.Bottom);
      const auto Want = [&](std::int64_t X, std::int64_t Y) {
        return (Solid ? Case.Solid : Case.Clear)(std::int32_t(X), std::int32_t(Y));
      };
      const std::string D = FirstDifference(C.Target, Want, Label);
      EXPECT_TRUE(D.empty()) << D;
      EXPECT_TRUE(C.Target.GuardsIntact()) << Label;
    }
  // Corners anywhere in the range: no fault, nothing outside the surface.
  const std::int32_t Corners[] = {Min, Min + 1, -65537, -1, 0, 1, 63, 64, 65536, Max - 1, Max};
  for (std::int32_t X1 : Corners)
    for (std::int32_t Y1 : {Min, -3, 32, Max})
      for (std::int32_t X2 : Corners)
        for (std::int32_t Y2 : {Min + 2, 0, 70, Max}) {
          TTestCanvas C(64, 64, (X1 ^ Y2) & 1);
          C.Canvas.Ellipse(X1, Y1, X2, Y2);
          ASSERT_TRUE(C.Target.GuardsIntact()) << X1 << "," << Y1 << "," << X2 << "," << Y2;
        }
}

TEST(EllipseCanvas, ClearBrushLeavesTheInsideAlone) {
  std::vector<TFootprintCase> Cases = ReferenceCases("ellipse-solid.txt");
  ASSERT_FALSE(Cases.empty()) << "GDI reference data not found at " << SKY_GDI_REFERENCE_DIR;
  int Failures = 0;
  for (const TFootprintCase& Case : Cases) {
    TTestCanvas C(Case.Width + 4, Case.Height + 4, true);
    C.Canvas.Brush.Style = bsClear;
    C.Canvas.Ellipse(2, 2, 2 + Case.Width, 2 + Case.Height);
    // The pen's pixels as recorded; where the brush would paint stays background.
    const auto Want = [&](std::int64_t X, std::int64_t Y) {
      const TPixel P = Case.Expected(X - 2, Y - 2);
      return P == Br ? Bg : P;
    };
    const std::string D = FirstDifference(C.Target, Want, "bsClear " + Case.Line.substr(0, 40), 2, 2);
    if (D.empty()) continue;
    ADD_FAILURE() << D;
    if (++Failures == 10) FAIL() << "stopping after 10 failing cases";
  }
  // Clear pen and clear brush: nothing at all, and no damage.
  TTestCanvas C(40, 30, false);
  C.Canvas.Brush.Style = bsClear;
  C.Canvas.Ellipse(2, 2, 38, 28);
  EXPECT_EQ(C.Target.CountNot(Bg), 0);
  EXPECT_EQ(C.Target.Damage.size(), 0u);
}

TEST(EllipseCanvas, ReportsTheClippedBoxAsDamage) {
  struct TCase {
    bool Solid;
    TRect Box, Damage;
  };
  const std::vector<TCase> Cases = {
      {false, {5, 6, 30, 20}, {5, 6, 30, 20}},
      {true, {-10, -4, 30, 20}, {0, 0, 30, 20}},
      {false, {50, 10, 80, 70}, {50, 10, 64, 48}},
      {false, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 64, 48}},
      {false, {10, 10, 12, 20}, {10, 10, 11, 19}},  // thin, clear pen: as a clear-pen rectangle
      {true, {10, 10, 12, 20}, {10, 10, 12, 20}},
      {false, {70, 10, 90, 20}, {}},  // beside the surface
      {true, {10, 10, 11, 11}, {}},   // 1 x 1 paints nothing
      {false, {10, 10, 11, 30}, {}},  // 1 wide, clear pen: nothing
      {true, {10, 10, 10, 30}, {}},   // empty box
  };
  for (const TCase& Case : Cases) {
    TTestCanvas C(64, 48, Case.Solid);
    const TRect& B = Case.Box;
    C.Canvas.Ellipse(B.Left, B.Top, B.Right, B.Bottom);
    const std::string Label = std::to_string(B.Left) + "," + std::to_string(B.Top) + "," +
                              std::to_string(B.Right) + "," + std::to_string(B.Bottom);
    if (Case.Damage.IsEmpty()) {
      EXPECT_EQ(C.Target.Damage.size(), 0u) << Label;
      EXPECT_EQ(C.Target.CountNot(Bg), 0) << Label;
      continue;
    }
    ASSERT_EQ(C.Target.Damage.size(), 1u) << Label;
    EXPECT_EQ(C.Target.Damage.back(), Case.Damage) << Label;
    // Everything painted lies inside the damage.
    for (std::int32_t Y = 0; Y < 48; ++Y)
      for (std::int32_t X = 0; X < 64; ++X)
        ASSERT_TRUE(C.Target.At(X, Y) == Bg || Case.Damage.Contains(X, Y)) << Label;
  }
}

// A wide pen outlines from the width-1 footprint's outer edge inward to the
// inside of the box inset by Width-1; the brush fills that inside.
TEST(EllipseCanvas, WidePenDrawsAThickOutline) {
  for (const std::int32_t Width : {2, 3, 6})
    for (const TRect Box : {TRect{3, 2, 43, 32}, TRect{1, 1, 60, 12}, TRect{-20, 5, 30, 40}}) {
      TTestCanvas Outer(64, 48, false), Inner(64, 48, true), Wide(64, 48, true);
      Outer.Canvas.Ellipse(Box);
      const std::int32_t D = Width - 1;
      Inner.Canvas.Ellipse(Box.Left + D, Box.Top + D, Box.Right - D, Box.Bottom - D);
      Wide.Canvas.Pen.Width = Width;
      Wide.Canvas.Ellipse(Box);
      const auto Want = [&](std::int64_t X, std::int64_t Y) {
        const std::int32_t PX = std::int32_t(X), PY = std::int32_t(Y);
        if (Inner.Target.At(PX, PY) == Br) return Br;
        return Outer.Target.At(PX, PY) == Br ? Pn : Bg;
      };
      const std::string D1 = FirstDifference(Wide.Target, Want, "pen width " + std::to_string(Width));
      EXPECT_TRUE(D1.empty()) << D1;
    }
}

TEST(EllipseCanvas, DrawsWithoutAllocating) {
  TTestCanvas C(597, 100, false);
  const std::size_t Before = AllocationCount();
  for (std::int32_t X : {-100, 0, 250, 597}) {  // the three cloud puffs at a few positions
    C.Canvas.Ellipse(X, 50, X + 80, 90);
    C.Canvas.Ellipse(X + 30, 60, X + 120, 100);
    C.Canvas.Ellipse(X + 40, 40, X + 150, 85);
  }
  C.Canvas.Pen.Style = psSolid;
  C.Canvas.Ellipse(INT32_MIN, INT32_MIN + 5, INT32_MAX, 30);
  C.Canvas.Pen.Width = 4;
  C.Canvas.Ellipse(INT32_MIN, -70000, INT32_MAX, 60);
  EXPECT_EQ(AllocationCount(), Before);
}

}  // namespace
