// The faces the canvas draws text with, each opened once from the platform's font source.
#include "FontEngine.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "FontSource.h"
#include "GraphicsPlatform.h"
#include "toolkit/base/ProgramName.h"

namespace {

// Every face looked up, by name and pixel size; null where none was found.
std::map<std::pair<std::string, std::int32_t>, std::unique_ptr<TFontFace>>& Faces() {
  static std::map<std::pair<std::string, std::int32_t>, std::unique_ptr<TFontFace>> All;
  return All;
}

}  // namespace

void PrepareFontFace(const TFont& Font) {
  auto Key = std::make_pair(Font.Name, FontPixelSize(Font.Size));
  if (Faces().count(Key)) return;
  TFontSource* Source = GraphicsPlatform().Fonts();
  if (!Source) return;
  if (std::unique_ptr<TFontFace> Face = Source->OpenFace(Key.first, Key.second))
    Faces().emplace(std::move(Key), std::move(Face));
}

TFontFace* FindFontFace(const TFont& Font) {
  auto& Faces = ::Faces();
  static bool Reported = false;
  static const std::pair<const std::pair<std::string, std::int32_t>, std::unique_ptr<TFontFace>>* Last =
      nullptr;
  const std::int32_t PixelSize = FontPixelSize(Font.Size);
  if (Last && Last->first.second == PixelSize && Last->first.first == Font.Name) return Last->second.get();
  auto Key = std::make_pair(Font.Name, PixelSize);
  auto It = Faces.find(Key);
  if (It == Faces.end()) {
    TFontSource* Source = GraphicsPlatform().Fonts();
    std::unique_ptr<TFontFace> Face = Source ? Source->OpenFace(Font.Name, PixelSize) : nullptr;
    if (!Face && !Reported) {
      Reported = true;
      std::fprintf(stderr, "%s: no font found for \"%s\"; text will not be drawn\n", ProgramName(),
                   Font.Name.c_str());
    }
    if (!Source) return nullptr;
    It = Faces.emplace(std::move(Key), std::move(Face)).first;
  }
  Last = &*It;  // the same font again needs no key built
  return It->second.get();
}

const TGlyphImage& TCachingFontFace::Glyph(char32_t Code) {
  if (Code < 128) {
    if (!Ascii[Code]) Ascii[Code] = std::make_unique<TGlyphImage>(Render(Code));
    return *Ascii[Code];
  }
  auto It = Others.find(Code);
  if (It == Others.end()) It = Others.emplace(Code, Render(Code)).first;
  return It->second;
}
