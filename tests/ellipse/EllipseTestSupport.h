#pragma once
// Shared by the ellipse tests: a guard-framed canvas with the reference cases'
// pen and brush, and the footprint cases of the GDI reference files.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSurface.h"
#include "toolkit/graphics/Canvas.h"

inline constexpr TColor TestBackground = RGBToColor(1, 2, 3);
inline constexpr TColor TestBrush = RGBToColor(20, 200, 40);
inline constexpr TColor TestPen = RGBToColor(240, 10, 120);

// A canvas on a surface of the test background, framed by three pixels of it
// that drawing must leave alone, with the pen and brush the reference cases use.
struct TTestCanvas {
  TTestCanvas(std::int32_t Width, std::int32_t Height, bool SolidPen)
      : Target(Width, Height, ColorToPixel(TestBackground), 3, ColorToPixel(TestBackground)) {
    Canvas.Pen.Style = SolidPen ? psSolid : psClear;
    Canvas.Pen.Color = TestPen;
    Canvas.Brush.Color = TestBrush;
  }
  TTestSurface Target;
  TCanvas& Canvas = Target.Canvas;
};

// Columns From..To-1; empty when To <= From.
struct TSpan {
  std::int64_t From = 0, To = 0;
  bool Holds(std::int64_t X) const { return X >= From && X < To; }
};

// One line of a reference file: per row the span painted at all and the span
// of the brush (with a clear pen both are the brush's span).
struct TFootprintCase {
  bool SolidPen = false;
  std::int32_t Width = 0, Height = 0;
  std::vector<TSpan> Painted, Brushed;
  std::string Line;

  // The pixel this case has at box column X, row Y, or Background outside it.
  TPixel Expected(std::int64_t X, std::int64_t Y) const {
    if (X < 0 || Y < 0 || X >= Width || Y >= Height) return ColorToPixel(TestBackground);
    if (Brushed[Y].Holds(X)) return ColorToPixel(TestBrush);
    if (Painted[Y].Holds(X)) return ColorToPixel(TestPen);
    return ColorToPixel(TestBackground);
  }
};

inline bool ParseSpan(const std::string& Text, TSpan& S) {
  if (Text == "-") {
    S = {};
    return true;
  }
  const auto Comma = Text.find(',');
  if (Comma == std::string::npos) return false;
  S.From = std::stoll(Text.substr(0, Comma));
  S.To = std::stoll(Text.substr(Comma + 1));
  return S.From < S.To;
}

// Reads "e clear W H: R0 R1 ..." / "e solid W H: U/F ..." lines; a malformed
// line is returned with an empty Line so the caller can report it.
inline std::vector<TFootprintCase> LoadFootprints(const std::string& Path) {
  std::vector<TFootprintCase> Cases;
  std::ifstream In(Path);
  std::string Line;
  while (std::getline(In, Line)) {
    TFootprintCase C;
    std::istringstream Words(Line);
    std::string E, Pen, Size;
    Words >> E >> Pen >> C.Width >> Size;
    bool Ok = E == "e" && (Pen == "clear" || Pen == "solid") && !Size.empty() &&
              Size.back() == ':';
    C.Height = Ok ? std::stoi(Size) : 0;
    C.SolidPen = Pen == "solid";
    std::string Row;
    while (Ok && Words >> Row) {
      TSpan U, F;
      const auto Slash = Row.find('/');
      if (C.SolidPen) {
        Ok = Slash != std::string::npos && ParseSpan(Row.substr(0, Slash), U) &&
             ParseSpan(Row.substr(Slash + 1), F);
      } else {
        Ok = Slash == std::string::npos && ParseSpan(Row, U);
        F = U;
      }
      C.Painted.push_back(U);
      C.Brushed.push_back(F);
    }
    Ok = Ok && C.Width > 0 && C.Height > 0 && std::int32_t(C.Painted.size()) == C.Height;
    C.Line = Ok ? Line : std::string();
    Cases.push_back(C);
  }
  return Cases;
}

// "" when every surface pixel P(X, Y) equals Want(X, Y); else Label and the
// first differing pixel, in surface and box coordinates (box at Left, Top).
template <class TWant>
std::string FirstDifference(const TTestSurface& T, TWant Want, const std::string& Label,
                            std::int64_t Left = 0, std::int64_t Top = 0) {
  for (std::int32_t Y = 0; Y < T.Pixels().Height; ++Y)
    for (std::int32_t X = 0; X < T.Pixels().Width; ++X) {
      const TPixel Expected = Want(X, Y), Got = T.At(X, Y);
      if (Expected == Got) continue;
      std::ostringstream S;
      S << Label << ": first difference at box row " << Y - Top << ", column " << X - Left
        << " (surface " << X << "," << Y << "): expected " << std::hex << Expected << ", got "
        << Got;
      return S.str();
    }
  return {};
}

// Compares with Case drawn with its box's top-left corner at (Left, Top).
inline std::string FirstDifference(const TTestSurface& T, const TFootprintCase& Case,
                                   std::int64_t Left, std::int64_t Top) {
  std::ostringstream Label;
  Label << (Case.SolidPen ? "solid " : "clear ") << Case.Width << "x" << Case.Height << " at ("
        << Left << "," << Top << ")";
  return FirstDifference(
      T, [&](std::int64_t X, std::int64_t Y) { return Case.Expected(X - Left, Y - Top); },
      Label.str(), Left, Top);
}

// The reference cases of one file, or none when the folder is missing.
inline std::vector<TFootprintCase> ReferenceCases(const std::string& Name) {
  return LoadFootprints(std::string(SKY_GDI_REFERENCE_DIR) + "/" + Name);
}
