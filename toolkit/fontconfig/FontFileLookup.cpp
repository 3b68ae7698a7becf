#include "FontFileLookup.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include "LibrarySymbol.h"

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
    if (Found && Init()) return;
    dlclose(Library);
    Library = nullptr;
  }
  // Frees the configuration, unloads the library and gives the freed heap back.
  ~TFontconfig() {
    if (!Library) return;
    Fini();
    dlclose(Library);
    malloc_trim(0);
  }
  TFontconfig(const TFontconfig&) = delete;
  TFontconfig& operator=(const TFontconfig&) = delete;

  template <class F>
  bool Get(F& Function, const char* Name) {
    return LoadSymbol(Library, Function, Name);
  }
};

// Keeps what is written to stderr meanwhile (through a pipe in place of it):
// fontconfig writes its complaints there, many lines of them when it is short
// of memory, and the caller's one line should say what failed instead.
class TCaughtStderr {
 public:
  TCaughtStderr() {
    std::fflush(stderr);
    Saved = dup(STDERR_FILENO);
    if (Saved < 0 || pipe(Pipe) != 0) {
      if (Saved >= 0) close(Saved);
      Saved = -1;
      return;
    }
    fcntl(Pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(Pipe[1], F_SETFL, O_NONBLOCK);  // what does not fit in the pipe is lost, never waited on
    dup2(Pipe[1], STDERR_FILENO);
    close(Pipe[1]);
  }
  // Puts stderr back, and passes on what was written when Keep.
  void End(bool Keep) {
    if (Saved < 0) return;
    std::fflush(stderr);
    dup2(Saved, STDERR_FILENO);
    close(Saved);
    Saved = -1;
    char Buffer[512];
    for (ssize_t N; (N = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
      if (Keep && write(STDERR_FILENO, Buffer, std::size_t(N)) < 0) break;
    close(Pipe[0]);
  }
  ~TCaughtStderr() { End(true); }
  TCaughtStderr(const TCaughtStderr&) = delete;
  TCaughtStderr& operator=(const TCaughtStderr&) = delete;

 private:
  int Saved = -1;
  int Pipe[2] = {-1, -1};
};

bool LookUp(const std::string& Name, std::int32_t PixelSize, std::string& File, int& Index) {
  TFontconfig Fc;
  if (!Fc.Library) return false;
  FcPattern* Pattern = Fc.NameParse(reinterpret_cast<const FcChar8*>(Name.c_str()));
  if (!Pattern) return false;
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
    File = reinterpret_cast<const char*>(Path);
    if (Fc.PatternGetInteger(Match, FC_INDEX, 0, &Index) != FcResultMatch) Index = 0;
  }
  Fc.PatternDestroy(Match);
  return Found;
}

}  // namespace

bool FindFontFile(const std::string& Name, std::int32_t PixelSize, std::string& File, int& Index) {
  TCaughtStderr Complaints;
  const bool Found = LookUp(Name, PixelSize, File, Index);
  Complaints.End(Found);  // a failure is told in the caller's one line
  return Found;
}
