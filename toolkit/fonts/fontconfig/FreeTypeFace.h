#pragma once
// A face of a font file, its glyphs rendered by FreeType.

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/graphics/FontEngine.h"

// Face Index of the file at Path, sized to PixelSize pixels to the em; null
// when it cannot be opened or sized.
std::unique_ptr<TFontFace> OpenFreeTypeFace(const std::string& Path, std::int32_t Index, std::int32_t PixelSize);
