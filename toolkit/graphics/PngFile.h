#pragma once
// PNG files of 32-bit pixels, for snapshots, golden images and icons.

#include <cstdint>
#include <string>
#include <vector>

#include "PixelSurface.h"

// An image owning its pixels, 0xAARRGGBB per pixel (opaque pixels have alpha 0xFF).
struct TPngImage {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// Writes Surface as an opaque RGB PNG; throws Exception naming Path on failure.
void SavePng(const std::string& Path, const TPixelSurface& Surface);
// Writes Image as an RGBA PNG with its alpha.
void SavePngWithAlpha(const std::string& Path, const TPngImage& Image);
// Reads any PNG as 8-bit RGBA; throws Exception naming Path on failure.
TPngImage LoadPng(const std::string& Path);
