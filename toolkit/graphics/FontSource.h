#pragma once
// Where the canvas's fonts come from. A platform knows its fonts: it names the
// file that holds the face a font name asks for, and FreeType renders it.

#include <cstdint>
#include <optional>
#include <string>

struct TFontFile {
  std::string Path;
  std::int32_t Index = 0;  // of the face within the file
};

class TFontSource {
 public:
  virtual ~TFontSource() = default;
  // The file of the face that best matches Name (a family, or a pattern such as
  // "sans-serif:bold") at PixelSize pixels to the em on a 96 dpi screen;
  // nullopt when there is none.
  virtual std::optional<TFontFile> FindFontFile(const std::string& Name, std::int32_t PixelSize) = 0;
};
