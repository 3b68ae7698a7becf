// Font names matched to files by fontconfig, with its substitutions and
// defaults, and the files' faces rendered by FreeType.
#include "toolkit/graphics/FontSource.h"

#include <cstddef>
#include <new>

#include "FontFileLookup.h"
#include "FreeTypeFace.h"
#include "FreeTypeLibrary.h"
#include "toolkit/base/AddressSpaceHold.h"
#include "toolkit/base/StepBound.h"

namespace {

// The address space a lookup and the first glyphs' rendering take at most:
// fontconfig, FreeType and the libraries they load, the configuration and the
// caches (3.4 MB measured at the peak with Debian 12's 147 fonts), with room
// to spare.
constexpr std::size_t LookupRoom = std::size_t(4) << 20;

class TFontconfigSource final : public TFontSource {
 public:
  // Where the lookup would not fit, fails for want of memory before it starts,
  // rather than leave fontconfig to fail somewhere inside.
  std::unique_ptr<TFontFace> OpenFace(const std::string& Name, std::int32_t PixelSize) override {
    if (!TAddressSpaceHold(LookupRoom).Held()) throw std::bad_alloc();
    const TStepBound Bound("the font lookup");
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

TFontSource& SystemFontSource() {
  static TFontconfigSource Source;
  return Source;
}
