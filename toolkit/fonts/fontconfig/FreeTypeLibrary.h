#pragma once
// FreeType, loaded only while faces render glyphs: it and what it pulls in
// (libpng, zlib, brotli, libm) stay out of the program's memory while the
// program draws only glyphs it has kept.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

// The calls the faces make, and the library instance they make them with.
struct TFreeType {
  FT_Library Library = nullptr;
  decltype(&FT_Open_Face) OpenFace = nullptr;
  decltype(&FT_Done_Face) DoneFace = nullptr;
  decltype(&FT_Set_Pixel_Sizes) SetPixelSizes = nullptr;
  decltype(&FT_Get_Char_Index) GetCharIndex = nullptr;
  decltype(&FT_Load_Glyph) LoadGlyph = nullptr;
  decltype(&FT_Render_Glyph) RenderGlyph = nullptr;
};

// FreeType, loaded and initialised unless someone holds it already; it is
// unloaded, with the heap it used given back, when the last holder lets go.
// Null when it cannot be loaded.
std::shared_ptr<const TFreeType> LoadFreeType();
