// Every recorded GDI footprint, both pens, pixel for pixel: each case is drawn
// with its box at (2, 2) on a surface two pixels larger on every side, so a
// pixel painted outside the box shows as a difference too.
#include <gtest/gtest.h>

#include <filesystem>

#include "EllipseTestSupport.h"

namespace {

void CheckReferenceFile(const char* Name) {
  const std::filesystem::path Path = std::filesystem::path(SKY_GDI_REFERENCE_DIR) / Name;
  ASSERT_TRUE(std::filesystem::exists(Path)) << "GDI reference data not found at " << Path;
  const std::vector<TFootprintCase> Cases = LoadFootprints(Path.string());
  ASSERT_FALSE(Cases.empty()) << Path;
  int Failures = 0;
  for (const TFootprintCase& Case : Cases) {
    ASSERT_FALSE(Case.Line.empty()) << "malformed line in " << Path;
    TTestCanvas C(Case.Width + 4, Case.Height + 4, Case.SolidPen);
    C.Canvas.Ellipse(2, 2, 2 + Case.Width, 2 + Case.Height);
    const std::string Difference = FirstDifference(C.Target, Case, 2, 2);
    if (Difference.empty()) continue;
    ADD_FAILURE() << Difference << "\n  case: " << Case.Line.substr(0, 200);
    if (++Failures == 10) FAIL() << "stopping after 10 failing cases of " << Name;
  }
}

TEST(EllipseReference, ClearPenCases) { CheckReferenceFile("ellipse-clear.txt"); }
TEST(EllipseReference, SolidPenCases) { CheckReferenceFile("ellipse-solid.txt"); }
TEST(EllipseReference, SceneSizes) { CheckReferenceFile("ellipse-scene-sizes.txt"); }

}  // namespace
