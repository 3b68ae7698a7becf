/*
 * Finds the file and face index of the font that fontconfig matches best to a name and pixel size.
 * FindFontFile loads the library through a local TFontconfig, calls it only through the pointers
 * resolved there, and unloads it on return. Results must therefore be copied out before the
 * function ends. A library that can't be loaded or a pattern without a match gives false.
 */
#include "FontFileLookup.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>

namespace {

constexpr double ScreenDpi = 96;

// The fontconfig calls a lookup makes, from the library loaded for it.
struct TFontconfig {
  void* Library = nullptr;
  decltype(&FcInit) Init = nullptr;
  decltype(&FcFini) Fini = nullptr;
  decltype(&FcNameParse) NameParse = nullptr;
  decltype(&FcPatternAddDouble) PatternAddDouble = nullptr;
  decltype(&FcConfigSubstitute) ConfigSubstitute = nullptr;
  decltype(&FcDefaultSubstitute) DefaultSubstitute = nullptr;
  decltype(&FcFontMatch) FontMatch = nullptr;
  decltype(&FcPatternGetString) PatternGetString = nullptr;
  decltype(&FcPatternGetInteger) PatternGetInteger = nullptr;
  decltype(&FcPatternDestroy) PatternDestroy = nullptr;

  TFontconfig() {
    Library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!Library) return;
    const bool Found = Get(Init, "FcInit") && Get(Fini, "FcFini") && Get(NameParse, "FcNameParse") &&
                       Get(PatternAddDouble, "FcPatternAddDouble") &&
                       Get(ConfigSubstitute, "FcConfigSubstitute") &&
                       Get(DefaultSubstitute, "FcDefaultSubstitute") && Get(FontMatch, "FcFontMatch") &&
                       Get(PatternGetString, "FcPatternGetString") &&
                       Get(PatternGetInteger, "FcPatternGetInteger") &&
                       Get(PatternDestroy, "FcPatternDestroy");
    // Library doubles as the success flag: it stays set only when every symbol was found and
    // FcInit succeeded, so the destructor calls Fini only after a successful Init.
    if (Found && Init()) return;
    dlclose(Library);
    Library = nullptr;
  }
  // Frees the configuration, unloads the library and gives the freed heap back.
  ~TFontconfig() {
    if (!Library) return;
    // Fini is code inside the library, so it has to run before dlclose.
    Fini();
    dlclose(Library);
    malloc_trim(0);
  }
  TFontconfig(const TFontconfig&) = delete;
  TFontconfig& operator=(const TFontconfig&) = delete;

  template <class F>
  bool Get(F& Function, const char* Name) {
    Function = reinterpret_cast<F>(dlsym(Library, Name));
    return Function != nullptr;
  }
};

}  // namespace

bool FindFontFile(const std::string& Name, std::int32_t PixelSize, std::string& File, int& Index) {
  TFontconfig Fc;
  if (!Fc.Library) return false;
  FcPattern* Pattern = Fc.NameParse(reinterpret_cast<const FcChar8*>(Name.c_str()));
  if (!Pattern) return false;
  // Size and resolution go in before the substitutions, so that configuration rules can see them
  // and the defaults fill in only what is still missing.
  Fc.PatternAddDouble(Pattern, FC_PIXEL_SIZE, PixelSize);
  Fc.PatternAddDouble(Pattern, FC_DPI, ScreenDpi);
  Fc.ConfigSubstitute(nullptr, Pattern, FcMatchPattern);
  Fc.DefaultSubstitute(Pattern);
  FcResult Result = FcResultNoMatch;
  FcPattern* Match = Fc.FontMatch(nullptr, Pattern, &Result);
  Fc.PatternDestroy(Pattern);
  if (!Match) return false;
  FcChar8* Path = nullptr;
  const bool Found = Fc.PatternGetString(Match, FC_FILE, 0, &Path) == FcResultMatch;
  if (Found) {
    // Path points into Match, so it is copied before Match is destroyed. Without a match File and
    // Index keep their old values.
    File = reinterpret_cast<const char*>(Path);
    if (Fc.PatternGetInteger(Match, FC_INDEX, 0, &Index) != FcResultMatch) Index = 0;
  }
  Fc.PatternDestroy(Match);
  return Found;
}
