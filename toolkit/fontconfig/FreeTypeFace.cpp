// Faces from font files, rendered with FreeType.
#include "FreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <unordered_map>

namespace {

// The first call initialises FreeType and its outcome is kept, a failure included: after a failed
// start every call returns null, and OpenFreeTypeFace then opens nothing.
FT_Library Library() {
  static FT_Library Lib = [] {
    FT_Library L = nullptr;
    if (FT_Init_FreeType(&L) != 0) L = nullptr;
    return L;
  }();
  return Lib;
}

// Rounds 26.6 fixed point (64 units to the pixel) up to whole pixels: 64 gives 127 >> 6 = 1, 65
// gives 128 >> 6 = 2.
std::int32_t CeilPixels(FT_Pos V) { return std::int32_t((V + 63) >> 6); }

// Owns its FT_Face, which must already be sized, since the constructor reads the metrics of the
// current size.
class TFreeTypeFace final : public TCachingFontFace {
 public:
  explicit TFreeTypeFace(FT_Face Face) : Face(Face) {
    const FT_Size_Metrics& M = Face->size->metrics;
    AscentPx = CeilPixels(M.ascender);
    // FreeType counts the descender negative below the baseline; negating it first makes the
    // rounding go outwards, so -200 becomes 4 pixels.
    DescentPx = CeilPixels(-M.descender);
  }
  ~TFreeTypeFace() override { FT_Done_Face(Face); }
  TFreeTypeFace(const TFreeTypeFace&) = delete;
  TFreeTypeFace& operator=(const TFreeTypeFace&) = delete;

  std::int32_t Ascent() const override { return AscentPx; }
  std::int32_t Descent() const override { return DescentPx; }

 private:
  // A glyph that cannot be loaded or rendered keeps its advance and draws nothing.
  TGlyphImage Render(char32_t Code) override {
    TGlyphImage G;
    // A character the font lacks gives index 0, the font's missing-glyph shape, which is then
    // loaded like any other.
    FT_UInt Index = FT_Get_Char_Index(Face, FT_ULong(Code));
    if (FT_Load_Glyph(Face, Index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return G;
    FT_GlyphSlot Slot = Face->glyph;
    // Rounds to the nearest pixel: 95 gives 1, 96 gives 2.
    G.Advance = std::int32_t((Slot->advance.x + 32) >> 6);
    // A strike embedded in the font arrives as a bitmap already; only other formats need
    // rendering.
    if (Slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(Slot, FT_RENDER_MODE_NORMAL) != 0)
      return G;
    const FT_Bitmap& B = Slot->bitmap;
    if (B.pixel_mode != FT_PIXEL_MODE_GRAY && B.pixel_mode != FT_PIXEL_MODE_MONO) return G;
    G.Left = Slot->bitmap_left;
    G.Top = Slot->bitmap_top;
    G.Width = std::int32_t(B.width);
    G.Height = std::int32_t(B.rows);
    G.Coverage.resize(std::size_t(G.Width) * std::size_t(G.Height));
    for (std::int32_t Y = 0; Y < G.Height; ++Y) {
      // Source rows step by pitch, in bytes and possibly padded, while Coverage is packed at one
      // byte a pixel.
      const unsigned char* Src = B.buffer + std::ptrdiff_t(Y) * B.pitch;
      std::uint8_t* Dst = G.Coverage.data() + std::size_t(Y) * std::size_t(G.Width);
      for (std::int32_t X = 0; X < G.Width; ++X) {
        // Mono rows hold eight pixels a byte, leftmost in the high bit: X = 10 tests 0x20 of byte
        // 1. Grays of fewer levels are stretched to 0..255: with 16 levels, 5 becomes 85.
        if (B.pixel_mode == FT_PIXEL_MODE_MONO)
          Dst[X] = (Src[X >> 3] & (0x80 >> (X & 7))) ? 255 : 0;
        else
          Dst[X] = std::uint8_t(B.num_grays < 2 || B.num_grays == 256
                                   ? Src[X]
                                   : Src[X] * 255 / (B.num_grays - 1));
      }
    }
    return G;
  }

  FT_Face Face;
  std::int32_t AscentPx = 0;
  std::int32_t DescentPx = 0;
};

// FreeType reads the font through this stream instead of mapping the whole
// file, so only the tables and glyphs it uses come into memory.
unsigned long ReadFont(FT_Stream S, unsigned long Offset, unsigned char* Buffer, unsigned long Count) {
  if (Count == 0) return Offset > S->size;  // a seek: zero when it is within the file
  const ssize_t Read = pread(int(S->descriptor.value), Buffer, Count, off_t(Offset));
  return Read < 0 ? 0 : static_cast<unsigned long>(Read);
}

void CloseFont(FT_Stream S) {
  close(int(S->descriptor.value));
  delete S;
}

// Until FT_Open_Face is called the descriptor and the stream record are released here by hand;
// from then on CloseFont releases both, so the failure path after it must not.
FT_Face OpenFontFile(FT_Library Lib, const std::string& File, int Index) {
  const int Fd = open(File.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return nullptr;
  struct stat St {};
  auto* S = new (std::nothrow) FT_StreamRec{};
  if (!S || fstat(Fd, &St) != 0 || St.st_size <= 0 || std::uint64_t(St.st_size) > ULONG_MAX) {
    delete S;
    close(Fd);
    return nullptr;
  }
  S->size = static_cast<unsigned long>(St.st_size);
  S->descriptor.value = Fd;
  S->read = ReadFont;
  S->close = CloseFont;  // FreeType calls it when the face goes, or when opening fails
  FT_Open_Args Args{};
  Args.flags = FT_OPEN_STREAM;
  Args.stream = S;
  FT_Face Face = nullptr;
  return FT_Open_Face(Lib, &Args, Index, &Face) == 0 ? Face : nullptr;
}

}  // namespace

std::unique_ptr<TFontFace> OpenFreeTypeFace(const std::string& Path, std::int32_t Index, std::int32_t PixelSize) {
  FT_Library Lib = Library();
  if (!Lib) return nullptr;
  FT_Face Face = OpenFontFile(Lib, Path, Index);
  if (!Face) return nullptr;
  // Width 0 means the same as the height. The size has to be set before TFreeTypeFace is built,
  // and FT_Done_Face also closes the file through CloseFont.
  if (FT_Set_Pixel_Sizes(Face, 0, FT_UInt(PixelSize)) != 0) {
    FT_Done_Face(Face);
    return nullptr;
  }
  return std::make_unique<TFreeTypeFace>(Face);
}
