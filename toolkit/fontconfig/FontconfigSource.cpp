// Font names matched to files by fontconfig, with its substitutions and defaults.
#include "FontconfigSource.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace {

constexpr double ScreenDpi = 96;

class TFontconfigSource final : public TFontSource {
 public:
  std::optional<TFontFile> FindFontFile(const std::string& Name, std::int32_t PixelSize) override {
    // fontconfig keeps its configuration until FcFini; freeing it at exit keeps
    // the leak checker's report to leaks of ours.
    static const bool FreedAtExit = (std::atexit(FcFini), true);
    (void)FreedAtExit;
    FcPattern* Pattern = FcNameParse(reinterpret_cast<const FcChar8*>(Name.c_str()));
    if (!Pattern) return std::nullopt;
    FcPatternAddDouble(Pattern, FC_PIXEL_SIZE, PixelSize);
    FcPatternAddDouble(Pattern, FC_DPI, ScreenDpi);
    FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
    FcDefaultSubstitute(Pattern);
    FcResult Result = FcResultNoMatch;
    FcPattern* Match = FcFontMatch(nullptr, Pattern, &Result);
    FcPatternDestroy(Pattern);
    if (!Match) return std::nullopt;
    std::optional<TFontFile> Found;
    FcChar8* File = nullptr;
    if (FcPatternGetString(Match, FC_FILE, 0, &File) == FcResultMatch) {
      int Index = 0;
      if (FcPatternGetInteger(Match, FC_INDEX, 0, &Index) != FcResultMatch) Index = 0;
      Found = TFontFile{reinterpret_cast<const char*>(File), Index};
    }
    FcPatternDestroy(Match);
    return Found;
  }
};

}  // namespace

TFontSource& FontconfigFontSource() {
  static TFontconfigSource Source;
  return Source;
}
