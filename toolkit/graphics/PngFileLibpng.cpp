/*
 * Encodes and decodes PNG files with libpng. EncodePng uses the classic write interface, packing
 * one row at a time and collecting the output in memory through AppendBytes. LoadPng uses the
 * simplified png_image interface, which reports failure by return value instead of a jump. Both
 * turn a libpng failure into FailPng's exception.
 */
#include "PngFile.h"

#include <png.h>

#include <new>
#include <vector>

#include "PngBackend.h"

namespace {

// libpng's output: appended to the bytes of the file.
void AppendBytes(png_structp Png, png_bytep Data, png_size_t Length) {
  auto* Bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(Png));
  // An exception must not unwind through libpng's C frames, so running out of memory becomes a
  // libpng error, which ends up at the setjmp in EncodePng.
  try {
    Bytes->insert(Bytes->end(), Data, Data + Length);
  } catch (const std::bad_alloc&) {
    png_error(Png, "out of memory");
  }
}
void NoFlush(png_structp) {}

}  // namespace

std::vector<unsigned char> EncodePng(const std::string& Path, std::int32_t Width, std::int32_t Height,
                                     bool Alpha, const TPngRowAt& RowAt) {
  std::vector<unsigned char> Bytes;
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
  if (!Info) {
    png_destroy_write_struct(&Png, nullptr);
    FailPng(Path, "write");
  }
  const int Channels = Alpha ? 4 : 3;
  std::vector<png_byte> Row(std::size_t(Width) * Channels);
  // An error in any libpng call below jumps back here. Bytes and Row are built before this point,
  // so the jump skips neither constructor and both are released when FailPng throws.
  if (setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    FailPng(Path, "write");
  }
  png_set_write_fn(Png, &Bytes, AppendBytes, NoFlush);
  png_set_IHDR(Png, Info, png_uint_32(Width), png_uint_32(Height), 8,
               Alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(Png, Info);
  for (std::int32_t Y = 0; Y < Height; ++Y) {
    PackPngRow(RowAt(Y), Width, Alpha, Row.data());
    png_write_row(Png, Row.data());
  }
  png_write_end(Png, nullptr);
  png_destroy_write_struct(&Png, &Info);
  return Bytes;
}

TPngImage LoadPng(const std::string& Path) {
  png_image Png{};
  Png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Png, Path.c_str())) FailPng(Path, "read");
  // BGRA bytes in memory are 0xAARRGGBB words on a little-endian machine.
  Png.format = PNG_FORMAT_BGRA;
  TPngImage Image;
  Image.Width = std::int32_t(Png.width);
  Image.Height = std::int32_t(Png.height);
  Image.Pixels.resize(std::size_t(Png.width) * Png.height);
  // A row stride of 0 means tightly packed rows, which matches the size given to Pixels.
  if (!png_image_finish_read(&Png, nullptr, Image.Pixels.data(), 0, nullptr)) {
    png_image_free(&Png);
    FailPng(Path, "read");
  }
  return Image;
}
