// Pixels written to a PNG file come back as they were, with whichever PNG
// library the build has: an RGB file opaque, an RGBA file with its alpha.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "toolkit/graphics/PngFile.h"

namespace {

// Every channel of every pixel differs from the others, so a swapped or shifted byte shows.
const std::vector<std::uint32_t> Pixels = {0x80123456, 0x00FF0000, 0xFF00FF00,
                                           0x7F0000FF, 0xFFABCDEF, 0x01020304};

TEST(PngFile, AnRgbaImageComesBackWithItsAlpha) {
  const std::string Path = ::testing::TempDir() + "sky-png-rgba.png";
  SavePngWithAlpha(Path, TPngImage{3, 2, Pixels});
  const TPngImage Back = LoadPng(Path);
  std::remove(Path.c_str());
  EXPECT_EQ(Back.Width, 3);
  EXPECT_EQ(Back.Height, 2);
  EXPECT_EQ(Back.Pixels, Pixels);
}

TEST(PngFile, ASurfaceViewIsWrittenRowByRowAndOpaque) {
  // A 3 x 2 view into a buffer 4 pixels wide: the fourth column is not the image's.
  std::vector<TPixel> Buffer = {Pixels[0], Pixels[1], Pixels[2], 0x00DEAD00,
                                Pixels[3], Pixels[4], Pixels[5], 0x00BEEF00};
  const std::string Path = ::testing::TempDir() + "sky-png-rgb.png";
  SavePng(Path, TPixelSurface{Buffer.data(), 3, 2, 4});
  const TPngImage Back = LoadPng(Path);
  std::remove(Path.c_str());
  std::vector<std::uint32_t> Opaque;
  for (std::uint32_t P : Pixels) Opaque.push_back(P | 0xFF000000);
  EXPECT_EQ(Back.Width, 3);
  EXPECT_EQ(Back.Height, 2);
  EXPECT_EQ(Back.Pixels, Opaque);
}

}  // namespace
