/*
 * Resolves FreeType's entry points at run time into a shared table whose custom deleter undoes the
 * load. A weak reference lets later callers share a live table without prolonging its life.
 */
#include "FreeTypeLibrary.h"

#include <dlfcn.h>
#include <malloc.h>

#include "LibrarySymbol.h"

namespace {

struct TLoadedFreeType : TFreeType {
  void* Handle = nullptr;
  decltype(&FT_Done_FreeType) Done = nullptr;

  template <class F>
  bool Get(F& Function, const char* Name) {
    return LoadSymbol(Handle, Function, Name);
  }
};

// Also runs on a half-built table, hence the null checks. Done must be called before dlclose,
// which may unmap its code.
void Unload(TLoadedFreeType* F) {
  if (F->Library) F->Done(F->Library);
  if (F->Handle) dlclose(F->Handle);
  delete F;
  malloc_trim(0);
}

}  // namespace

std::shared_ptr<const TFreeType> LoadFreeType() {
  static std::weak_ptr<const TFreeType> Loaded;
  if (std::shared_ptr<const TFreeType> Held = Loaded.lock()) return Held;
  std::shared_ptr<TLoadedFreeType> F(new TLoadedFreeType, Unload);
  F->Handle = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!F->Handle) return nullptr;
  decltype(&FT_Init_FreeType) Init = nullptr;
  const bool Found = F->Get(Init, "FT_Init_FreeType") && F->Get(F->Done, "FT_Done_FreeType") &&
                     F->Get(F->OpenFace, "FT_Open_Face") && F->Get(F->DoneFace, "FT_Done_Face") &&
                     F->Get(F->SetPixelSizes, "FT_Set_Pixel_Sizes") &&
                     F->Get(F->GetCharIndex, "FT_Get_Char_Index") && F->Get(F->LoadGlyph, "FT_Load_Glyph") &&
                     F->Get(F->RenderGlyph, "FT_Render_Glyph");
  if (!Found || Init(&F->Library) != 0) {
    // Done may be unresolved here; a null Library keeps Unload from calling it.
    F->Library = nullptr;
    return nullptr;
  }
  // Only a complete table is remembered, so the call after a failure tries the load again.
  Loaded = F;
  return F;
}
