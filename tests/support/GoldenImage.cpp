/*
 * Checks a picture against a PNG file and, on a mismatch, leaves pictures behind to look at. The
 * update switch comes first, so the golden file need not exist yet; then the file is loaded and
 * the sizes are matched, because the pixel loop uses the same X and Y in both pictures. That loop
 * counts the differences and fills the diff picture in one pass.
 */
#include "GoldenImage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "toolkit/graphics/PngFile.h"

::testing::AssertionResult MatchesGolden(const TPixelSurface& Actual, const std::string& GoldenPath) {
  const std::string Name = std::filesystem::path(GoldenPath).stem().string();
  if (const char* Update = std::getenv("SKY_UPDATE_GOLDEN"); Update && std::string(Update) == "1") {
    SavePng(GoldenPath, Actual);
    return ::testing::AssertionSuccess() << "rewrote " << GoldenPath;
  }
  TPngImage Golden;
  try {
    Golden = LoadPng(GoldenPath);
  } catch (const std::exception& E) {
    // An exception from loading becomes an ordinary failure with its message.
    return ::testing::AssertionFailure() << E.what();
  }
  if (Golden.Width != Actual.Width || Golden.Height != Actual.Height) {
    SavePng(Name + ".actual.png", Actual);
    return ::testing::AssertionFailure() << Name << ": size " << Actual.Width << "x" << Actual.Height
                                         << ", golden " << Golden.Width << "x" << Golden.Height;
  }
  // The diff shows matching pixels dimmed and differing ones in red.
  std::vector<TPixel> DiffPixels(std::size_t(Actual.Width) * Actual.Height);
  TPixelSurface Diff{DiffPixels.data(), Actual.Width, Actual.Height, Actual.Width};
  long long Differing = 0;
  std::ostringstream First;
  for (std::int32_t Y = 0; Y < Actual.Height; ++Y)
    for (std::int32_t X = 0; X < Actual.Width; ++X) {
      // The top byte is masked off on both sides, so only the colour bits are compared.
      const TPixel A = Actual.Row(Y)[X] & 0xFFFFFF;
      const TPixel G = Golden.Pixels[std::size_t(Y) * Golden.Width + X] & 0xFFFFFF;
      if (A == G) {
        // A quarter of each channel: 0xFFFF00 shifts to 0x3FFFC0, and the mask clears the bits
        // that slid into the next channel, giving 0x3F3F00.
        Diff.Row(Y)[X] = (A >> 2) & 0x3F3F3F;
        continue;
      }
      Diff.Row(Y)[X] = 0xFF0000;
      if (Differing++ == 0) {
        char Text[96];
        std::snprintf(Text, sizeof Text, "first at (%d, %d): actual #%06X, golden #%06X", X, Y,
                      unsigned(A), unsigned(G));
        First << Text;
      }
    }
  if (Differing == 0) return ::testing::AssertionSuccess();
  SavePng(Name + ".actual.png", Actual);
  SavePng(Name + ".diff.png", Diff);
  return ::testing::AssertionFailure()
         << Name << ": " << Differing << " pixels differ from " << GoldenPath << ", " << First.str()
         << "; wrote " << Name << ".actual.png and " << Name << ".diff.png in "
         << std::filesystem::current_path().string();
}
