#pragma once
// Where the canvas's fonts come from. A platform knows its fonts: it opens the
// face a font name asks for, whose glyphs it renders as coverage masks that
// the canvas blends.

#include <cstdint>
#include <memory>
#include <string>

#include "FontEngine.h"

class TFontSource {
 public:
  virtual ~TFontSource() = default;
  // The face that best matches Name (a family, or a pattern such as
  // "sans-serif:bold") at PixelSize pixels to the em on a 96 dpi screen; null
  // when there is none. Throws EOutOfResources, naming the cause, where the
  // lookup cannot be made (too few descriptors left), std::bad_alloc where
  // memory runs out.
  virtual std::unique_ptr<TFontFace> OpenFace(const std::string& Name, std::int32_t PixelSize) = 0;
};

// The font source of the system the build is for, which its widget sets
// choose (defined by the library sky_system_fonts names).
TFontSource& SystemFontSource();
