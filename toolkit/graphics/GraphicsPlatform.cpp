// The platform the graphics layer runs on; by default one that grants everything.
#include "GraphicsPlatform.h"

namespace {
TGraphicsPlatform Default;
// Not owned: an installed platform must outlive its time here, since GraphicsPlatform hands out a
// reference to it.
TGraphicsPlatform* Current = nullptr;
}  // namespace

TGraphicsPlatform* SetGraphicsPlatform(TGraphicsPlatform* Platform) {
  TGraphicsPlatform* Previous = Current;
  Current = Platform;
  return Previous;
}

TGraphicsPlatform& GraphicsPlatform() { return Current ? *Current : Default; }

TColor DefaultSystemColor(TSystemColor Role) {
  switch (Role) {
    case TSystemColor::ButtonFace: return 0x00F0F0F0;
  }
  return clBlack;
}

TColor ColorToRGB(TColor C) {
  if (!(C & SystemColorBit)) return C;
  // 0x80000000 has role 0, ButtonFace, and asks the platform; 0x80000005 has no known role and
  // yields 0x00000005.
  const auto Role = TSystemColor(C & 0xFF);
  if (Role != TSystemColor::ButtonFace) return C & 0x00FFFFFF;
  return GraphicsPlatform().SystemColor(Role) & 0x00FFFFFF;
}
