// The half of PNG files that is the same for every backend: the file itself.
#include "PngFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "PngBackend.h"
#include "toolkit/base/Exceptions.h"

namespace {

// The whole file is encoded before it is created, so that a failed write (a
// full disk) is the only way to leave a partial file, and then none is left.
void WritePngFile(const std::string& Path, const std::vector<unsigned char>& Bytes) {
  std::FILE* File = std::fopen(Path.c_str(), "wb");
  if (!File) FailPng(Path, "create", errno);
  errno = 0;
  bool Written = std::fwrite(Bytes.data(), 1, Bytes.size(), File) == Bytes.size();
  Written = std::fflush(File) == 0 && Written;
  const int Error = errno;
  Written = std::fclose(File) == 0 && Written;
  if (!Written) {
    std::remove(Path.c_str());
    FailPng(Path, "write", Error != 0 ? Error : errno);
  }
}

}  // namespace

void SavePng(const std::string& Path, const TPixelSurface& Surface) {
  WritePngFile(Path, EncodePng(Path, Surface.Width, Surface.Height, false,
                               [&](std::int32_t Y) { return Surface.Row(Y); }));
}

void SavePngWithAlpha(const std::string& Path, const TPngImage& Image) {
  WritePngFile(Path, EncodePng(Path, Image.Width, Image.Height, true, [&](std::int32_t Y) {
                 return Image.Pixels.data() + std::size_t(Y) * std::size_t(Image.Width);
               }));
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

void FailPng(const std::string& Path, const char* What, int Error) {
  std::string Message = "cannot " + std::string(What) + " PNG file " + Path;
  if (Error != 0) Message += std::string(": ") + std::strerror(Error);
  throw Exception(Message);
}
