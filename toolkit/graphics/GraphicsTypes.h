#pragma once
// Colours, points and half-open rectangles shared by every layer of the toolkit.

#include <algorithm>
#include <cstdint>
#include <string_view>

// A colour laid out as 0x00BBGGRR, red in the low byte; or, with the top bit
// set, one of the system's colours (a TSystemColor in the low byte), which is
// the platform's own wherever the colour becomes a pixel (ColorToRGB).
using TColor = std::uint32_t;

// The system's colours a control may ask for by their role.
enum class TSystemColor : std::uint8_t {
  ButtonFace,  // the face of buttons, dialogs and forms
};
inline constexpr TColor SystemColorBit = 0x80000000;
constexpr TColor SystemColorRef(TSystemColor Role) { return SystemColorBit | TColor(Role); }

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clYellow = 0x0000FFFF;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clBtnFace = SystemColorRef(TSystemColor::ButtonFace);

// The colours above by the names a layout spells them with.
struct TNamedColor {
  std::string_view Name;
  TColor Color;
};
inline constexpr TNamedColor NamedColors[] = {
    {"clBlack", clBlack}, {"clBlue", clBlue}, {"clYellow", clYellow}, {"clWhite", clWhite}, {"clBtnFace", clBtnFace},
};
// The colour named Name; false when no colour has that name.
constexpr bool IdentToColor(std::string_view Name, TColor& Color) {
  for (const TNamedColor& C : NamedColors)
    if (C.Name == Name) {
      Color = C.Color;
      return true;
    }
  return false;
}

constexpr TColor RGBToColor(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  return TColor(R) | (TColor(G) << 8) | (TColor(B) << 16);
}

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Right column and bottom row lie outside the rectangle. Width and height are
// 64-bit so that any pair of int32 corners has an exact extent.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;

  constexpr std::int64_t Width() const { return std::int64_t(Right) - Left; }
  constexpr std::int64_t Height() const { return std::int64_t(Bottom) - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(std::int32_t X, std::int32_t Y) const {
    return X >= Left && X < Right && Y >= Top && Y < Bottom;
  }
  // The same rectangle with its corners swapped where they were reversed.
  constexpr TRect Normalized() const {
    return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
            std::max(Top, Bottom)};
  }
  friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(std::int32_t Left, std::int32_t Top, std::int32_t Right,
                     std::int32_t Bottom) {
  return {Left, Top, Right, Bottom};
}

// The common part of A and B; empty (all zero) when they do not meet.
constexpr TRect IntersectRect(const TRect& A, const TRect& B) {
  TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
  return R.IsEmpty() ? TRect{} : R;
}

// The smallest rectangle holding both; an empty operand adds nothing.
constexpr TRect UnionRect(const TRect& A, const TRect& B) {
  if (A.IsEmpty()) return B.IsEmpty() ? TRect{} : B;
  if (B.IsEmpty()) return A;
  return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
          std::max(A.Bottom, B.Bottom)};
}
