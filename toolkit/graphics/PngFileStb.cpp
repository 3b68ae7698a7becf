/*
 * Encodes and decodes PNG files with stb, holding the whole image in memory. EncodePng packs the
 * rows into one buffer and stb hands the compressed result to AppendBytes. LoadPng has stb expand
 * the file to RGBA bytes, then repacks them as 0xAARRGGBB words. A null or zero result from stb
 * becomes FailPng's exception.
 */
#include "PngFile.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "PngBackend.h"

// stb's single-header PNG reader and writer (Debian's libstb-dev), compiled
// here alone: PNG files for a build without libpng.
#define STBI_ONLY_PNG
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_WRITE_STATIC
#include <stb_image.h>
#include <stb_image_write.h>

namespace {

struct TStbFree {
  void operator()(stbi_uc* P) const { stbi_image_free(P); }
};

// stb's output: appended to the bytes of the file.
void AppendBytes(void* Context, void* Data, int Size) {
  auto* Bytes = static_cast<std::vector<unsigned char>*>(Context);
  const auto* From = static_cast<const unsigned char*>(Data);
  Bytes->insert(Bytes->end(), From, From + Size);
}

}  // namespace

std::vector<unsigned char> EncodePng(const std::string& Path, std::int32_t Width, std::int32_t Height,
                                     bool Alpha, const TPngRowAt& RowAt) {
  const int Channels = Alpha ? 4 : 3;
  std::vector<unsigned char> Pixels(std::size_t(Width) * std::size_t(Height) * std::size_t(Channels));
  unsigned char* Out = Pixels.data();
  // PackPngRow returns the end of its output, so each row starts right after the last, as the
  // stride of Width * Channels passed below requires.
  for (std::int32_t Y = 0; Y < Height; ++Y) Out = PackPngRow(RowAt(Y), Width, Alpha, Out);
  std::vector<unsigned char> Bytes;
  if (Width <= 0 || Height <= 0 ||
      !stbi_write_png_to_func(AppendBytes, &Bytes, Width, Height, Channels, Pixels.data(), Width * Channels))
    FailPng(Path, "write");
  return Bytes;
}

TPngImage LoadPng(const std::string& Path) {
  int Width = 0, Height = 0, Channels = 0;
  // The final 4 makes stb deliver RGBA whatever the file holds; Channels receives the file's own
  // count and doesn't describe this buffer.
  std::unique_ptr<stbi_uc, TStbFree> Rgba(stbi_load(Path.c_str(), &Width, &Height, &Channels, 4));
  if (!Rgba) FailPng(Path, "read");
  TPngImage Image;
  Image.Width = Width;
  Image.Height = Height;
  Image.Pixels.resize(std::size_t(Width) * std::size_t(Height));
  const stbi_uc* In = Rgba.get();
  for (std::uint32_t& P : Image.Pixels) {
    // Built by shifts, so byte order doesn't matter: bytes 11 22 33 FF (hex) give 0xFF112233.
    P = std::uint32_t(In[3]) << 24 | std::uint32_t(In[0]) << 16 | std::uint32_t(In[1]) << 8 | In[2];
    In += 4;
  }
  return Image;
}
