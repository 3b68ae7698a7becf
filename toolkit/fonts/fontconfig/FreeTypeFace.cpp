// Faces from font files, rendered with FreeType while glyphs are wanted.
#include "FreeTypeFace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "FreeTypeLibrary.h"

namespace {

std::int32_t CeilPixels(FT_Pos V) { return std::int32_t((V + 63) >> 6); }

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

// Face Index of File at PixelSize pixels to the em; null when it cannot be
// opened or sized.
FT_Face OpenSizedFace(const TFreeType& Ft, const std::string& File, int Index, std::int32_t PixelSize) {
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
  if (Ft.OpenFace(Ft.Library, &Args, Index, &Face) != 0) return nullptr;
  if (Ft.SetPixelSizes(Face, 0, FT_UInt(PixelSize)) != 0) {
    Ft.DoneFace(Face);
    return nullptr;
  }
  return Face;
}

// FreeType and the open face, held between a glyph to render and the next rest.
struct TOpenFace {
  std::shared_ptr<const TFreeType> Ft;
  FT_Face Face = nullptr;

  TOpenFace() = default;
  TOpenFace(std::shared_ptr<const TFreeType> Library, FT_Face Opened) : Ft(std::move(Library)), Face(Opened) {}
  ~TOpenFace() {
    if (Face) Ft->DoneFace(Face);
  }
  TOpenFace(TOpenFace&& Other) noexcept : Ft(std::move(Other.Ft)), Face(std::exchange(Other.Face, nullptr)) {}
  TOpenFace& operator=(TOpenFace&& Other) noexcept {
    std::swap(Ft, Other.Ft);
    std::swap(Face, Other.Face);
    return *this;
  }
  TOpenFace(const TOpenFace&) = delete;
  TOpenFace& operator=(const TOpenFace&) = delete;

  static TOpenFace Open(const std::string& File, int Index, std::int32_t PixelSize) {
    std::shared_ptr<const TFreeType> Ft = LoadFreeType();
    if (!Ft) return {};
    FT_Face Face = OpenSizedFace(*Ft, File, Index, PixelSize);
    return Face ? TOpenFace(std::move(Ft), Face) : TOpenFace();
  }
};

class TFreeTypeFace final : public TCachingFontFace {
 public:
  TFreeTypeFace(TOpenFace Opened, std::string File, int Index, std::int32_t PixelSize)
      : TCachingFontFace(CeilPixels(Opened.Face->size->metrics.ascender),
                         CeilPixels(-Opened.Face->size->metrics.descender)),
        Open(std::move(Opened)),
        File(std::move(File)),
        Index(Index),
        PixelSize(PixelSize) {}

  void Rest() override { Open = TOpenFace(); }

 private:
  // A glyph that cannot be loaded or rendered keeps its advance and draws nothing.
  std::optional<TGlyphImage> Render(char32_t Code) override {
    if (!Open.Face) Open = TOpenFace::Open(File, Index, PixelSize);
    if (!Open.Face) return std::nullopt;
    const TFreeType& Ft = *Open.Ft;
    FT_Face Face = Open.Face;
    TGlyphImage G;
    FT_UInt Glyph = Ft.GetCharIndex(Face, FT_ULong(Code));
    // A glyph that memory ran out for is not kept as one without ink.
    auto Failed = [](FT_Error E) {
      if (E == FT_Err_Out_Of_Memory) throw std::bad_alloc();
      return E != 0;
    };
    if (Failed(Ft.LoadGlyph(Face, Glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL))) return G;
    FT_GlyphSlot Slot = Face->glyph;
    G.Advance = std::int32_t((Slot->advance.x + 32) >> 6);
    if (Slot->format != FT_GLYPH_FORMAT_BITMAP && Failed(Ft.RenderGlyph(Slot, FT_RENDER_MODE_NORMAL))) return G;
    const FT_Bitmap& B = Slot->bitmap;
    if (B.pixel_mode != FT_PIXEL_MODE_GRAY && B.pixel_mode != FT_PIXEL_MODE_MONO) return G;
    G.Left = Slot->bitmap_left;
    G.Top = Slot->bitmap_top;
    G.Width = std::int32_t(B.width);
    G.Height = std::int32_t(B.rows);
    G.Coverage.resize(std::size_t(G.Width) * std::size_t(G.Height));
    for (std::int32_t Y = 0; Y < G.Height; ++Y) {
      const unsigned char* Src = B.buffer + std::ptrdiff_t(Y) * B.pitch;
      std::uint8_t* Dst = G.Coverage.data() + std::size_t(Y) * std::size_t(G.Width);
      for (std::int32_t X = 0; X < G.Width; ++X) {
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

  TOpenFace Open;
  std::string File;
  int Index;
  std::int32_t PixelSize;
};

}  // namespace

std::unique_ptr<TFontFace> OpenFreeTypeFace(const std::string& Path, std::int32_t Index, std::int32_t PixelSize) {
  TOpenFace Opened = TOpenFace::Open(Path, Index, PixelSize);
  if (!Opened.Face) return nullptr;
  return std::make_unique<TFreeTypeFace>(std::move(Opened), Path, Index, PixelSize);
}
