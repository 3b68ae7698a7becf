#pragma once
// The footprint tools: each reads lines "W H" from stdin and prints, for each,
// the pixels that Ellipse(0, 0, W, H) paints with a clear or a solid pen, in the
// line format of the GDI reference footprints:
//   e clear W H: R0 R1 ...      (the span the brush filled, per row)
//   e solid W H: U/F ...        (the span painted at all / the span of the brush)
// Spans are half-open "a,b" or "-". A row whose painted pixels are not one span
// prints "?", and the exit code is then 1. W and H run from 1 to 65536 with
// W x H at most 2^26 pixels, so a line takes well under a second and prints at
// most a few megabytes; a bad line is named by its number, with exit code 2.
// Input that cannot be read or output that cannot be written (a full disk, a
// closed stdout) is said on stderr, with exit code 4.
// Only the painter differs between the tools.

#include <cstdint>

// The colours the box is painted with: RGB values, red in the low byte.
inline constexpr std::uint32_t FootprintBackground = 0x000000;
inline constexpr std::uint32_t FootprintBrush = 0x28C814;  // red 20, green 200, blue 40
inline constexpr std::uint32_t FootprintPen = 0x780AF0;    // red 240, green 10, blue 120

// A colour as the painted pixels hold it, 0x00RRGGBB.
constexpr std::uint32_t FootprintPixel(std::uint32_t Rgb) {
  return (Rgb & 0xFF) << 16 | (Rgb & 0xFF00) | (Rgb >> 16 & 0xFF);
}

// Paints bands of the ellipse's bounding box.
class TFootprintPainter {
 public:
  virtual ~TFootprintPainter() = default;
  // Paints rows Top..Top+Rows-1 of the box of Ellipse(0, 0, Width, Height),
  // with the pen FootprintPen of width 1 if Solid and a clear pen otherwise, on
  // the background (Rows * Width is at most FootprintBandPixels) and returns
  // false when it cannot. Row(Y) then gives row Top + Y as Width pixels of
  // 0x00RRGGBB, valid until the next call.
  virtual bool PaintBand(bool Solid, std::int32_t Width, std::int32_t Height, std::int32_t Top,
                         std::int32_t Rows) = 0;
  virtual const std::uint32_t* Row(std::int32_t Y) const = 0;
};

inline constexpr std::int64_t FootprintBandPixels = std::int64_t(1) << 22;

// The whole tool: the argument "clear" or "solid", stdin to stdout; returns the
// exit code (3 when the painter fails).
int RunFootprintTool(const char* Name, int Argc, char** Argv, TFootprintPainter& Painter);
