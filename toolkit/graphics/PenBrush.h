#pragma once
// The drawing tools a canvas carries from one operation to the next.

#include <cstdint>
#include <string>

#include "GraphicsTypes.h"

enum TPenStyle { psSolid, psClear };
enum TPenMode { pmCopy };
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
  TPenStyle Style = psSolid;
  TColor Color = clBlack;
  std::int32_t Width = 1;
  TPenMode Mode = pmCopy;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TFont {
  std::string Name = "sans-serif";
  std::int32_t Size = 9;  // points at 96 dpi
  TColor Color = clBlack;
};

using TCopyMode = std::int32_t;
inline constexpr TCopyMode cmSrcCopy = 13369376;  // 0x00CC0020
