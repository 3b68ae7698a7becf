// The half of PNG files that is the same for every backend.
#include "PngFile.h"

#include "PngBackend.h"
#include "toolkit/base/Exceptions.h"

void SavePng(const std::string& Path, const TPixelSurface& Surface) {
  WritePngRows(Path, Surface.Width, Surface.Height, false, [&](std::int32_t Y) { return Surface.Row(Y); });
}

void SavePngWithAlpha(const std::string& Path, const TPngImage& Image) {
  WritePngRows(Path, Image.Width, Image.Height, true, [&](std::int32_t Y) {
    return Image.Pixels.data() + std::size_t(Y) * std::size_t(Image.Width);
  });
}

unsigned char* PackPngRow(const std::uint32_t* Pixels, std::int32_t Width, bool Alpha, unsigned char* Out) {
  for (std::int32_t X = 0; X < Width; ++X) {
    const std::uint32_t P = Pixels[X];
    *Out++ = static_cast<unsigned char>(P >> 16);
    *Out++ = static_cast<unsigned char>(P >> 8);
    *Out++ = static_cast<unsigned char>(P);
    if (Alpha) *Out++ = static_cast<unsigned char>(P >> 24);
  }
  return Out;
}

void FailPng(const std::string& Path, const char* What) {
  throw Exception("cannot " + std::string(What) + " PNG file " + Path);
}
