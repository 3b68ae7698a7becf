// Font names matched to files by fontconfig, with its substitutions and
// defaults, and the files' faces rendered by FreeType.
#include "FontconfigSource.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <optional>

#include "FreeTypeFace.h"

namespace {

struct TFontFile {
  std::string Path;
  std::int32_t Index = 0;  // of the face within the file
};

// The file of the face fontconfig matches to Name at PixelSize.
std::optional<TFontFile> FindFontFile(const std::string& Name, std::int32_t PixelSize) {
  // fontconfig keeps its configuration until FcFini; freeing it at exit keeps
  // the leak checker's report to leaks of ours.
  static const bool FreedAtExit = (std::atexit(FcFini), true);
  (void)FreedAtExit;
  FcPattern* Pattern = FcNameParse(reinterpret_cast<const FcChar8*>(Name.c_str()));
  if (!Pattern) return std::nullopt;
  FcPatternAddDouble(Pattern, FC_PIXEL_SIZE, PixelSize);
  FcPatternAddDouble(Pattern, FC_DPI, FontScreenDpi);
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

class TFontconfigSource final : public TFontSource {
 public:
  std::unique_ptr<TFontFace> OpenFace(const std::string& Name, std::int32_t PixelSize) override {
    const std::optional<TFontFile> File = FindFontFile(Name, PixelSize);
    return File ? OpenFreeTypeFace(File->Path, File->Index, PixelSize) : nullptr;
  }
};

}  // namespace

TFontSource& FontconfigFontSource() {
  static TFontconfigSource Source;
  return Source;
}

TFontSource& SystemFontSource() { return FontconfigFontSource(); }
