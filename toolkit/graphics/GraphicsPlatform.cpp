// The platform the graphics layer runs on; by default one that grants everything.
#include "GraphicsPlatform.h"

namespace {
TGraphicsPlatform Default;
TGraphicsPlatform* Current = nullptr;
}  // namespace

TGraphicsPlatform* SetGraphicsPlatform(TGraphicsPlatform* Platform) {
  TGraphicsPlatform* Previous = Current;
  Current = Platform;
  return Previous;
}

TGraphicsPlatform& GraphicsPlatform() { return Current ? *Current : Default; }
