// The faces the canvas draws text with, each opened once from the platform's font source.
#include "FontEngine.h"

#include <cstdio>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "FontSource.h"
#include "GraphicsPlatform.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/base/ProgramName.h"

namespace {

// A face as it was asked of a font source: the source (by address), the name
// and the pixel size.
using TFaceKey = std::tuple<std::uintptr_t, std::string, std::int32_t>;

TFaceKey KeyOf(const TFontSource& Source, const TFont& Font) {
  return {reinterpret_cast<std::uintptr_t>(&Source), Font.Name, FontPixelSize(Font.Size)};
}

// Every face looked up, by source, name and pixel size; null where none was found.
std::map<TFaceKey, std::unique_ptr<TFontFace>>& Faces() {
  static std::map<TFaceKey, std::unique_ptr<TFontFace>> All;
  return All;
}

// Whether a face may hold more than its glyphs: one was opened or rendered
// since the last rest.
bool FacesAwake = false;

}  // namespace

void PrepareFontFace(const TFont& Font) {
  TFontSource* Source = GraphicsPlatform().Fonts();
  if (!Source) return;
  TFaceKey Key = KeyOf(*Source, Font);
  if (Faces().count(Key)) return;
  std::unique_ptr<TFontFace> Face;
  try {
    Face = Source->OpenFace(Font.Name, std::get<2>(Key));
  } catch (const EOutOfResources&) {
    return;  // the first use looks again, and says why it failed
  }
  if (Face) {
    FacesAwake = true;
    Faces().emplace(std::move(Key), std::move(Face));
  }
}

void PrepareGlyphs(const TFont& Font, const std::string& Text) {
  TFontSource* Source = GraphicsPlatform().Fonts();
  if (!Source) return;
  const auto It = Faces().find(KeyOf(*Source, Font));
  if (It == Faces().end() || !It->second) return;
  for (std::size_t Pos = 0; Pos < Text.size();) It->second->Glyph(NextCodePoint(Text, Pos));
}

void RestFontFaces() {
  if (!FacesAwake) return;
  FacesAwake = false;
  for (auto& [Key, Face] : Faces())
    if (Face) Face->Rest();
}

TFontFace* FindFontFace(const TFont& Font) {
  auto& Faces = ::Faces();
  static bool Reported = false;
  static const std::pair<const TFaceKey, std::unique_ptr<TFontFace>>* Last = nullptr;
  TFontSource* Source = GraphicsPlatform().Fonts();
  const std::int32_t PixelSize = FontPixelSize(Font.Size);
  if (Last && std::get<0>(Last->first) == reinterpret_cast<std::uintptr_t>(Source) &&
      std::get<2>(Last->first) == PixelSize && std::get<1>(Last->first) == Font.Name)
    return Last->second.get();
  auto It = Source ? Faces.find(KeyOf(*Source, Font)) : Faces.end();
  if (It == Faces.end()) {
    std::unique_ptr<TFontFace> Face;
    std::string Failure;
    try {
      if (Source) Face = Source->OpenFace(Font.Name, PixelSize);
    } catch (const EOutOfResources& E) {
      Failure = E.Message();
    }
    FacesAwake = FacesAwake || Face;
    if (!Face && !Reported) {
      Reported = true;
      if (Failure.empty()) Failure = "no font found for \"" + Font.Name + "\"";
      std::fprintf(stderr, "%s: %s; text will not be drawn\n", ProgramName(), Failure.c_str());
    }
    if (!Source) return nullptr;
    It = Faces.emplace(KeyOf(*Source, Font), std::move(Face)).first;
  }
  Last = &*It;  // the same font again needs no key built
  return It->second.get();
}

const TGlyphImage& TCachingFontFace::Glyph(char32_t Code) {
  static const TGlyphImage Unrendered;
  if (Code < 128 && Ascii[Code]) return *Ascii[Code];
  if (Code >= 128)
    if (const auto It = Others.find(Code); It != Others.end()) return It->second;
  FacesAwake = true;
  std::optional<TGlyphImage> G = Render(Code);
  if (!G) return Unrendered;
  if (Code < 128) return *(Ascii[Code] = std::make_unique<TGlyphImage>(std::move(*G)));
  return Others.emplace(Code, std::move(*G)).first->second;
}

char32_t NextCodePoint(const std::string& Text, std::size_t& Pos) {
  const std::uint8_t Lead = std::uint8_t(Text[Pos++]);
  if (Lead < 0x80) return Lead;
  const int Extra = Lead < 0xC2 ? -1 : Lead < 0xE0 ? 1 : Lead < 0xF0 ? 2 : Lead < 0xF5 ? 3 : -1;
  if (Extra < 0 || Text.size() - Pos < std::size_t(Extra)) return 0xFFFD;
  char32_t Code = Lead & (0x3F >> Extra);
  for (int I = 0; I < Extra; ++I) {
    const std::uint8_t B = std::uint8_t(Text[Pos + std::size_t(I)]);
    if ((B & 0xC0) != 0x80) return 0xFFFD;
    Code = (Code << 6) | (B & 0x3F);
  }
  static constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
  if (Code < Least[Extra] || Code > 0x10FFFF || (Code >= 0xD800 && Code < 0xE000)) return 0xFFFD;
  Pos += std::size_t(Extra);
  return Code;
}
