#pragma once
// A canvas target over memory, framed by guard pixels so that a write outside
// the surface shows, recording every damaged area and surface request.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/graphics/Canvas.h"

inline constexpr TPixel GuardPixel = 0x00ABCDEF;
inline constexpr TPixel BackgroundPixel = 0x00808080;

// A Width x Height surface of Fill pixels, framed on every side by GuardWidth
// pixels of Guard that drawing must leave alone. It counts its surface requests
// (and refuses them while Refuse is set) and records every damaged area; room
// for a few dozen areas is made at once, so drawing on it allocates nothing.
class TTestSurface final : public TCanvasTarget {
 public:
  TTestSurface(std::int32_t Width, std::int32_t Height, TPixel Fill = BackgroundPixel,
               std::int32_t GuardWidth = 1, TPixel Guard = GuardPixel)
      : GuardWidth(GuardWidth),
        Guard(Guard),
        Memory(std::size_t(Width + 2 * GuardWidth) * std::size_t(Height + 2 * GuardWidth), Guard) {
    const std::ptrdiff_t Stride = Width + 2 * GuardWidth;
    Surface = {Memory.data() + GuardWidth * Stride + GuardWidth, Width, Height, Stride};
    for (std::int32_t Y = 0; Y < Height; ++Y)
      for (std::int32_t X = 0; X < Width; ++X) At(X, Y) = Fill;
    Damage.reserve(64);
  }

  const TPixelSurface& RequireSurface() override {
    ++Requests;
    if (Refuse) throw std::runtime_error("no surface");
    return Surface;
  }
  void Damaged(const TRect& Area) override { Damage.push_back(Area); }

  TPixel& At(std::int32_t X, std::int32_t Y) { return Surface.Row(Y)[X]; }
  TPixel At(std::int32_t X, std::int32_t Y) const { return Surface.Row(Y)[X]; }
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
    const std::int64_t Stride = Surface.Stride;
    for (std::size_t I = 0; I < Memory.size(); ++I) {
      const std::int64_t X = std::int64_t(I) % Stride - GuardWidth, Y = std::int64_t(I) / Stride - GuardWidth;
      const bool Inside = X >= 0 && X < Surface.Width && Y >= 0 && Y < Surface.Height;
      if (!Inside && Memory[I] != Guard) return false;
    }
    return true;
  }
  // Surface pixels other than P.
  std::int64_t CountNot(TPixel P) const {
    std::int64_t N = 0;
    for (std::int32_t Y = 0; Y < Surface.Height; ++Y)
      for (std::int32_t X = 0; X < Surface.Width; ++X) N += At(X, Y) != P;
    return N;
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
  std::int32_t GuardWidth;
  TPixel Guard;
  std::vector<TPixel> Memory;
  TPixelSurface Surface;
};
