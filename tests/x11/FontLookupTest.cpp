// The font lookup reads fontconfig's configuration and caches and writes
// nothing: it finds what fontconfig's own matching finds, and a font folder
// without a cache is read from its files, in memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "toolkit/fonts/fontconfig/FontFileLookup.h"

namespace {

std::string Shell(const std::string& Command) {
  std::string Out;
  if (FILE* P = popen(Command.c_str(), "r")) {
    char Buffer[512];
    for (std::size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, P)) > 0;) Out.append(Buffer, N);
    pclose(P);
  }
  return Out;
}

bool Exists(const std::string& Path) {
  struct stat St {};
  return stat(Path.c_str(), &St) == 0;
}

// A folder of its own, with FONTCONFIG_FILE and XDG_CACHE_HOME pointed into it
// while it lives.
class TPrivateFontConfig {
 public:
  explicit TPrivateFontConfig(const std::string& Body) {
    char Template[] = "/tmp/sky-font-lookup-XXXXXX";
    if (mkdtemp(Template)) Dir = Template;
    std::ofstream(Dir + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>" << Dir
                                       << "/cache</cachedir>\n" << Body << "</fontconfig>\n";
    setenv("FONTCONFIG_FILE", (Dir + "/fonts.conf").c_str(), 1);
    setenv("XDG_CACHE_HOME", (Dir + "/xdg").c_str(), 1);
  }
  ~TPrivateFontConfig() {
    unsetenv("FONTCONFIG_FILE");
    unsetenv("XDG_CACHE_HOME");
    if (!Dir.empty()) Shell("rm -rf '" + Dir + "'");
  }
  std::string Dir;
};

// The system's configuration behind a cache folder of our own, which
// fc-match, should it find a cache out of date, writes instead of the machine's.
TEST(TFontLookupTest, FindsTheFileAndFaceFcMatchFinds) {
  if (Shell("command -v fc-match").empty()) GTEST_SKIP() << "needs fc-match";
  const TPrivateFontConfig Config("  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n");
  for (const char* Name : {"sans-serif", "serif", "monospace", "sans-serif:bold", "monospace:italic",
                           "DejaVu Sans:condensed", "Nimbus Roman", "no such family"}) {
    SCOPED_TRACE(Name);
    const std::string Expected =
        Shell(std::string("fc-match -f '%{file}:%{index}' '") + Name + ":pixelsize=12:dpi=96' 2>/dev/null");
    ASSERT_FALSE(Expected.empty());
    std::string File;
    int Index = -1;
    ASSERT_TRUE(FindFontFile(Name, 12, File, Index));
    EXPECT_EQ(File + ":" + std::to_string(Index), Expected);
  }
}

// Before the lookup read the caches itself, fontconfig scanned such a folder
// and wrote its cache into the first cache folder it could make.
TEST(TFontLookupTest, AFolderWithoutACacheIsReadFromItsFilesAndNoCacheIsWritten) {
  std::string System;
  int Index = 0;
  ASSERT_TRUE(FindFontFile("sans-serif", 12, System, Index));
  const TPrivateFontConfig Config("");
  const std::string Fonts = Config.Dir + "/fonts", Face = Fonts + "/sub/face.ttf";
  ASSERT_EQ(Shell("mkdir -p '" + Fonts + "/sub' && cp '" + System + "' '" + Face + "' && echo ok"), "ok\n");
  std::ofstream(Config.Dir + "/fonts.conf", std::ios::trunc)
      << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << Fonts << "</dir>\n  <cachedir>" << Config.Dir
      << "/cache</cachedir>\n</fontconfig>\n";
  std::string File;
  ASSERT_TRUE(FindFontFile("sans-serif", 12, File, Index));
  EXPECT_EQ(File, Face);
  EXPECT_FALSE(Exists(Config.Dir + "/cache")) << "a cache was written";
  EXPECT_FALSE(Exists(Config.Dir + "/xdg")) << "a cache was written";
  EXPECT_EQ(Shell("find '" + Fonts + "' -type f"), Face + "\n");
}

}  // namespace
