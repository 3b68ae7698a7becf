#include "FontFileLookup.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "LibrarySymbol.h"
#include "toolkit/base/Exceptions.h"

namespace {

constexpr double ScreenDpi = 96;

// The fontconfig calls a lookup makes, from the library loaded for it. Only
// calls that read: the configuration is loaded without its fonts, and the
// fonts come from the caches fc-cache wrote, read as they are. fontconfig's
// own way to its fonts (FcInit, or any call given no configuration) writes a
// cache anew wherever it cannot read one, and one it cannot read for want of
// memory it takes for broken: it would overwrite the machine's caches with
// what it could still scan.
struct TFontconfig {
  void* Library = nullptr;
  FcConfig* Config = nullptr;
  decltype(&FcInitLoadConfig) InitLoadConfig = nullptr;
  decltype(&FcConfigDestroy) ConfigDestroy = nullptr;
  decltype(&FcFini) Fini = nullptr;
  decltype(&FcConfigGetFontDirs) ConfigGetFontDirs = nullptr;
  decltype(&FcStrListNext) StrListNext = nullptr;
  decltype(&FcStrListDone) StrListDone = nullptr;
  decltype(&FcDirCacheLoad) DirCacheLoad = nullptr;
  decltype(&FcDirCacheUnload) DirCacheUnload = nullptr;
  decltype(&FcCacheCopySet) CacheCopySet = nullptr;
  decltype(&FcCacheNumSubdir) CacheNumSubdir = nullptr;
  decltype(&FcCacheSubdir) CacheSubdir = nullptr;
  decltype(&FcFontSetCreate) FontSetCreate = nullptr;
  decltype(&FcFontSetDestroy) FontSetDestroy = nullptr;
  decltype(&FcFreeTypeQueryAll) FreeTypeQueryAll = nullptr;
  decltype(&FcNameParse) NameParse = nullptr;
  decltype(&FcPatternAddDouble) PatternAddDouble = nullptr;
  decltype(&FcConfigSubstitute) ConfigSubstitute = nullptr;
  decltype(&FcDefaultSubstitute) DefaultSubstitute = nullptr;
  decltype(&FcFontSetMatch) FontSetMatch = nullptr;
  decltype(&FcPatternGetString) PatternGetString = nullptr;
  decltype(&FcPatternGetInteger) PatternGetInteger = nullptr;
  decltype(&FcPatternDestroy) PatternDestroy = nullptr;

  TFontconfig() {
    errno = 0;
    Library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!Library && errno == ENOMEM) throw std::bad_alloc();  // no room to map it
    if (!Library) return;
    const bool Found =
        Get(InitLoadConfig, "FcInitLoadConfig") && Get(ConfigDestroy, "FcConfigDestroy") && Get(Fini, "FcFini") &&
        Get(ConfigGetFontDirs, "FcConfigGetFontDirs") && Get(StrListNext, "FcStrListNext") &&
        Get(StrListDone, "FcStrListDone") && Get(DirCacheLoad, "FcDirCacheLoad") &&
        Get(DirCacheUnload, "FcDirCacheUnload") && Get(CacheCopySet, "FcCacheCopySet") &&
        Get(CacheNumSubdir, "FcCacheNumSubdir") && Get(CacheSubdir, "FcCacheSubdir") &&
        Get(FontSetCreate, "FcFontSetCreate") && Get(FontSetDestroy, "FcFontSetDestroy") &&
        Get(FreeTypeQueryAll, "FcFreeTypeQueryAll") && Get(NameParse, "FcNameParse") &&
        Get(PatternAddDouble, "FcPatternAddDouble") && Get(ConfigSubstitute, "FcConfigSubstitute") &&
        Get(DefaultSubstitute, "FcDefaultSubstitute") && Get(FontSetMatch, "FcFontSetMatch") &&
        Get(PatternGetString, "FcPatternGetString") && Get(PatternGetInteger, "FcPatternGetInteger") &&
        Get(PatternDestroy, "FcPatternDestroy");
    if (Found && (Config = InitLoadConfig())) return;
    dlclose(Library);
    Library = nullptr;
    if (Found) throw std::bad_alloc();  // the configuration is refused only memory
  }
  // Frees the configuration, unloads the library and gives the freed heap back;
  // after a lookup cut short by an exception, leaves it all loaded for good.
  ~TFontconfig() {
    if (!Library) return;
    if (std::uncaught_exceptions() > Unwinding || LeftLoaded) {
      LeftLoaded = true;
      return;
    }
    ConfigDestroy(Config);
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

 private:
  // A lookup cut short may leave references to caches that fontconfig never
  // gives back, and FcFini aborts the process on them: the library then stays.
  static inline bool LeftLoaded = false;
  int Unwinding = std::uncaught_exceptions();
};

// The fonts of the configured directories and their subdirectories, each
// directory's from its cache, or where it has none that is up to date, from
// its files, scanned in memory.
class TFontSets {
 public:
  explicit TFontSets(TFontconfig& Fc) : Fc(Fc) {
    FcStrList* Dirs = Fc.ConfigGetFontDirs(Fc.Config);
    if (!Dirs) throw std::bad_alloc();
    try {
      while (const FcChar8* Dir = Fc.StrListNext(Dirs)) Add(reinterpret_cast<const char*>(Dir));
    } catch (...) {
      Fc.StrListDone(Dirs);
      Destroy();
      throw;
    }
    Fc.StrListDone(Dirs);
  }
  ~TFontSets() { Destroy(); }
  TFontSets(const TFontSets&) = delete;
  TFontSets& operator=(const TFontSets&) = delete;

  FcFontSet** Data() { return Sets.data(); }
  int Count() const { return int(Sets.size()); }

 private:
  void Destroy() {
    for (FcFontSet* S : Sets) Fc.FontSetDestroy(S);
    Sets.clear();
  }

  void Add(const std::string& Dir) {
    if (!Seen.insert(Dir).second) return;
    Sets.reserve(Sets.size() + 1);
    if (FcCache* Cache = Fc.DirCacheLoad(reinterpret_cast<const FcChar8*>(Dir.c_str()), Fc.Config, nullptr)) {
      FcFontSet* Set = Fc.CacheCopySet(Cache);
      std::vector<std::string> Subdirs;
      for (int I = 0, N = Set ? Fc.CacheNumSubdir(Cache) : 0; I < N; ++I)
        Subdirs.emplace_back(reinterpret_cast<const char*>(Fc.CacheSubdir(Cache, I)));
      Fc.DirCacheUnload(Cache);
      if (!Set) throw std::bad_alloc();
      Sets.push_back(Set);
      for (const std::string& Sub : Subdirs) Add(Sub);
      return;
    }
    Scan(Dir);
  }

  void Scan(const std::string& Dir) {
    DIR* D = opendir(Dir.c_str());
    if (!D) return;  // a configured directory that does not exist
    std::vector<std::string> Files, Subdirs;
    for (const dirent* E; (E = readdir(D));) {
      if (E->d_name[0] == '.') continue;
      const std::string Path = Dir + "/" + E->d_name;
      struct stat St {};
      if (stat(Path.c_str(), &St) != 0) continue;
      if (S_ISDIR(St.st_mode))
        Subdirs.push_back(Path);
      else if (S_ISREG(St.st_mode))
        Files.push_back(Path);
    }
    closedir(D);
    Sets.reserve(Sets.size() + 1);
    FcFontSet* Set = Fc.FontSetCreate();
    if (!Set) throw std::bad_alloc();
    Sets.push_back(Set);
    for (const std::string& File : Files) {
      int Faces = 0;
      Fc.FreeTypeQueryAll(reinterpret_cast<const FcChar8*>(File.c_str()), unsigned(-1), nullptr, &Faces, Set);
    }
    for (const std::string& Sub : Subdirs) Add(Sub);
  }

  TFontconfig& Fc;
  std::vector<FcFontSet*> Sets;
  std::set<std::string> Seen;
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
  ~TCaughtStderr() { End(false); }  // an exception says what failed
  TCaughtStderr(const TCaughtStderr&) = delete;
  TCaughtStderr& operator=(const TCaughtStderr&) = delete;

 private:
  int Saved = -1;
  int Pipe[2] = {-1, -1};
};

// fontconfig needs a descriptor for each file it reads (the library, its
// configuration, a cache, a folder); without one it finds no fonts and says
// nothing of why, so the lookup fails first, naming the cause.
void RequireDescriptor(const std::string& Name) {
  const int Fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (Fd < 0) throw EOutOfResources("cannot look up the font \"" + Name + "\": " + std::strerror(errno));
  close(Fd);
}

bool LookUp(const std::string& Name, std::int32_t PixelSize, std::string& File, int& Index) {
  RequireDescriptor(Name);
  TFontconfig Fc;
  if (!Fc.Library) return false;
  TFontSets Fonts(Fc);
  if (Fonts.Count() == 0) return false;
  FcPattern* Pattern = Fc.NameParse(reinterpret_cast<const FcChar8*>(Name.c_str()));
  if (!Pattern) return false;
  Fc.PatternAddDouble(Pattern, FC_PIXEL_SIZE, PixelSize);
  Fc.PatternAddDouble(Pattern, FC_DPI, ScreenDpi);
  Fc.ConfigSubstitute(Fc.Config, Pattern, FcMatchPattern);
  Fc.DefaultSubstitute(Pattern);
  FcResult Result = FcResultNoMatch;
  FcPattern* Match = Fc.FontSetMatch(Fc.Config, Fonts.Data(), Fonts.Count(), Pattern, &Result);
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
