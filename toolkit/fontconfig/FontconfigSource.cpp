// Font names matched to files by fontconfig, with its substitutions and defaults.
#include "FontconfigSource.h"

#include "FontFileLookup.h"

namespace {

class TFontconfigSource final : public TFontSource {
 public:
  std::optional<TFontFile> FindFontFile(const std::string& Name, std::int32_t PixelSize) override {
    std::string File;
    int Index = 0;
    if (!::FindFontFile(Name, PixelSize, File, Index)) return std::nullopt;
    return TFontFile{std::move(File), Index};
  }
};

}  // namespace

TFontSource& FontconfigFontSource() {
  static TFontconfigSource Source;
  return Source;
}
