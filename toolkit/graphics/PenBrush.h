#pragma once
// The drawing tools a canvas carries from one operation to the next.

#include <cstdint>
#include <string>

#include "GraphicsTypes.h"

enum TPenStyle { psSolid, psClear };
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
  TPenStyle Style = psSolid;
  TColor Color = clBlack;
  std::int32_t Width = 1;
  // There is no pen mode to choose: the pen paints in its own colour over
  // whatever was there, the one mode the canvas draws in.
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

// How CopyRect combines each source pixel S with the destination pixel D it
// lands on and the brush's colour P (the pattern): a raster operation whose
// bits 16..23 hold the result for each combination of the three values' bits
// (bit 4P + 2S + D). The named modes are the common ones.
using TCopyMode = std::int32_t;
inline constexpr TCopyMode cmBlackness = 0x00000042;    // 0
inline constexpr TCopyMode cmDstInvert = 0x00550009;    // ~D
inline constexpr TCopyMode cmMergeCopy = 0x00C000CA;    // P & S
inline constexpr TCopyMode cmMergePaint = 0x00BB0226;   // ~S | D
inline constexpr TCopyMode cmNotSrcCopy = 0x00330008;   // ~S
inline constexpr TCopyMode cmNotSrcErase = 0x001100A6;  // ~(S | D)
inline constexpr TCopyMode cmPatCopy = 0x00F00021;      // P
inline constexpr TCopyMode cmPatInvert = 0x005A0049;    // P ^ D
inline constexpr TCopyMode cmPatPaint = 0x00FB0A09;     // P | ~S | D
inline constexpr TCopyMode cmSrcAnd = 0x008800C6;       // S & D
inline constexpr TCopyMode cmSrcCopy = 13369376;        // 0x00CC0020: S
inline constexpr TCopyMode cmSrcErase = 0x00440328;     // S & ~D
inline constexpr TCopyMode cmSrcInvert = 0x00660046;    // S ^ D
inline constexpr TCopyMode cmSrcPaint = 0x00EE0086;     // S | D
inline constexpr TCopyMode cmWhiteness = 0x00FF0062;    // 1
