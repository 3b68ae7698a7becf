// Font names matched to files by fontconfig, with its substitutions and
// defaults, and the files' faces rendered by FreeType.
#include "FontconfigSource.h"

#include "FontFileLookup.h"
#include "FreeTypeFace.h"

namespace {

class TFontconfigSource final : public TFontSource {
 public:
  std::unique_ptr<TFontFace> OpenFace(const std::string& Name, std::int32_t PixelSize) override {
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
