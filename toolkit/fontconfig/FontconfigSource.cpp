// Font names matched to files by fontconfig, with its substitutions and
// defaults, and the files' faces rendered by FreeType.
#include "FontconfigSource.h"

#include "FontFileLookup.h"
#include "FreeTypeFace.h"
#include "FreeTypeLibrary.h"

namespace {

class TFontconfigSource final : public TFontSource {
 public:
  std::unique_ptr<TFontFace> OpenFace(const std::string& Name, std::int32_t PixelSize) override {
    // Held through the lookup: fontconfig, which links FreeType, then finds it
    // loaded, and it is not loaded twice, once for each.
    const std::shared_ptr<const TFreeType> Engine = LoadFreeType();
    std::string File;
    int Index = 0;
    if (!FindFontFile(Name, PixelSize, File, Index)) return nullptr;
    return OpenFreeTypeFace(File, Index, PixelSize);
  }
};

}  // namespace

TFontSource& FontconfigFontSource() {
  static TFontconfigSource Source;
  return Source;
}

TFontSource& SystemFontSource() { return FontconfigFontSource(); }
