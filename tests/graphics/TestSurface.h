#pragma once
// A canvas target over a vector, framed by guard pixels so that a write outside
// the surface shows, recording every damaged area and surface request.

#include <cctype>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/graphics/Canvas.h"

inline constexpr TPixel GuardPixel = 0x00ABCDEF;
inline constexpr TPixel BackgroundPixel = 0x00808080;

class TTestSurface final : public TCanvasTarget {
 public:
  TTestSurface(std::int32_t Width, std::int32_t Height, TPixel Fill = BackgroundPixel)
      : Memory(std::size_t(Width + 2) * (Height + 2), GuardPixel) {
    Surface = {Memory.data() + (Width + 2) + 1, Width, Height, Width + 2};
    for (std::int32_t Y = 0; Y < Height; ++Y)
      for (std::int32_t X = 0; X < Width; ++X) At(X, Y) = Fill;
  }

  const TPixelSurface& RequireSurface() override {
    ++Requests;
    if (Refuse) throw std::runtime_error("no surface");
    return Surface;
  }
  void Damaged(const TRect& Area) override { Damage.push_back(Area); }

  TPixel& At(std::int32_t X, std::int32_t Y) { return Surface.Row(Y)[X]; }
  const TPixelSurface& Pixels() const { return Surface; }
  std::vector<TPixel> Snapshot() const {
    std::vector<TPixel> Result;
    for (std::int32_t Y = 0; Y < Surface.Height; ++Y)
      Result.insert(Result.end(), Surface.Row(Y), Surface.Row(Y) + Surface.Width);
    return Result;
  }
  // Each pixel (X, Y) becomes Pattern(X, Y): distinct values that tell pixels apart.
  void FillPattern() {
    for (std::int32_t Y = 0; Y < Surface.Height; ++Y)
      for (std::int32_t X = 0; X < Surface.Width; ++X) At(X, Y) = Pattern(X, Y);
  }
  static TPixel Pattern(std::int64_t X, std::int64_t Y) {
    return TPixel(0x00100000 + (Y << 10) + X);
  }

  bool GuardsIntact() const {
    const std::int64_t Stride = Surface.Width + 2;
    for (std::size_t I = 0; I < Memory.size(); ++I) {
      const std::int64_t X = std::int64_t(I) % Stride - 1, Y = std::int64_t(I) / Stride - 1;
      const bool Inside = X >= 0 && X < Surface.Width && Y >= 0 && Y < Surface.Height;
      if (!Inside && Memory[I] != GuardPixel) return false;
    }
    return true;
  }

  // One character per pixel by Legend, '?' for any other value, rows joined by '\n'.
  std::string Picture(const std::map<TPixel, char>& Legend) const {
    std::string Result;
    for (std::int32_t Y = 0; Y < Surface.Height; ++Y) {
      if (Y > 0) Result += '\n';
      for (std::int32_t X = 0; X < Surface.Width; ++X) {
        auto It = Legend.find(Surface.Row(Y)[X]);
        Result += It == Legend.end() ? '?' : It->second;
      }
    }
    return Result;
  }

  TCanvas Canvas{*this};
  std::vector<TRect> Damage;
  int Requests = 0;
  bool Refuse = false;

 private:
  std::vector<TPixel> Memory;
  TPixelSurface Surface;
};

// Expected pictures are written as one string of rows of Width characters.
inline std::string Rows(const std::string& Flat, std::size_t Width) {
  std::string Result;
  for (std::size_t I = 0; I < Flat.size(); I += Width) {
    if (I > 0) Result += '\n';
    Result += Flat.substr(I, Width);
  }
  return Result;
}

inline std::ostream& operator<<(std::ostream& Out, const TRect& R) {
  return Out << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}

// The damage a single operation should report: one area, or none for TRect{}.
inline std::vector<TRect> DamageOf(const TRect& Area) {
  if (Area.IsEmpty()) return {};
  return {Area};
}

// A test parameter's name made of its description.
inline std::string CaseName(const char* Description) {
  std::string Name;
  for (const char* P = Description; *P; ++P)
    Name += std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_';
  return Name;
}
