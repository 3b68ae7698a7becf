#pragma once
// Comparing pictures with golden PNG files kept under tests/.

#include <gtest/gtest.h>

#include <string>

#include "toolkit/graphics/PixelSurface.h"

// Compares Actual (opaque pixels) with the golden file at GoldenPath. On a
// mismatch it writes NAME.actual.png and NAME.diff.png into the test's output
// folder (the working directory) and returns a failure that names the first
// differing pixel. With SKY_UPDATE_GOLDEN=1 it rewrites the golden file instead.
::testing::AssertionResult MatchesGolden(const TPixelSurface& Actual, const std::string& GoldenPath);
