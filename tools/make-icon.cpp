// Renders the application icon (a sun and a cloud on a sky-blue tile) at every
// size the program carries, as straight-alpha 32-bit images, supersampled so
// the large sizes get smooth edges. Writes a C++ source embedding the images and
// one PNG per size for installation, and, when asked, a Windows icon file of
// all sizes for the executable's MAINICON resource: 32-bit images, the 256
// pixel one stored as its PNG file, the others as bitmaps with their masks.
//
//   make-icon OUT.cpp PNGDIR [OUT.ico]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolkit/graphics/PngFile.h"

namespace {

constexpr int Sizes[] = {256, 128, 64, 48, 32, 16};
constexpr int Samples = 8;  // per axis

struct TRgba {
  double R = 0, G = 0, B = 0, A = 0;
};

bool InCircle(double X, double Y, double CX, double CY, double Radius) {
  return (X - CX) * (X - CX) + (Y - CY) * (Y - CY) <= Radius * Radius;
}

bool InRoundedSquare(double X, double Y, double Inset, double Radius) {
  const double Lo = Inset + Radius, Hi = 1 - Inset - Radius;
  const double DX = X < Lo ? Lo - X : (X > Hi ? X - Hi : 0);
  const double DY = Y < Lo ? Lo - Y : (Y > Hi ? Y - Hi : 0);
  return X >= Inset && X <= 1 - Inset && Y >= Inset && Y <= 1 - Inset &&
         DX * DX + DY * DY <= Radius * Radius;
}

bool InCloud(double X, double Y) {
  return InCircle(X, Y, 0.47, 0.67, 0.14) || InCircle(X, Y, 0.63, 0.58, 0.19) ||
         InCircle(X, Y, 0.79, 0.69, 0.12) ||
         (X >= 0.47 && X <= 0.79 && Y >= 0.62 && Y <= 0.81);
}

// The artwork in unit coordinates, y down; colour of one sample point.
TRgba Sample(double X, double Y) {
  if (!InRoundedSquare(X, Y, 0.03, 0.17)) return {};
  if (InCloud(X, Y)) {
    const double Shade = Y > 0.74 ? 0.90 : 1.0;
    return {Shade, Shade, Shade + (1 - Shade) * 0.6, 1};
  }
  if (InCircle(X, Y, 0.34, 0.35, 0.19)) {
    const bool Rim = !InCircle(X, Y, 0.34, 0.35, 0.165);
    return Rim ? TRgba{1.0, 0.72, 0.10, 1} : TRgba{1.0, 0.87, 0.22, 1};
  }
  const double T = Y;  // sky gradient, deeper at the top
  return {0.16 + 0.30 * T, 0.48 + 0.30 * T, 0.90 + 0.08 * T, 1};
}

std::vector<std::uint32_t> Render(int Size) {
  std::vector<std::uint32_t> Out(std::size_t(Size) * Size);
  for (int PY = 0; PY < Size; ++PY)
    for (int PX = 0; PX < Size; ++PX) {
      TRgba Sum;
      for (int SY = 0; SY < Samples; ++SY)
        for (int SX = 0; SX < Samples; ++SX) {
          const TRgba C = Sample((PX + (SX + 0.5) / Samples) / Size,
                                 (PY + (SY + 0.5) / Samples) / Size);
          Sum.R += C.R * C.A;
          Sum.G += C.G * C.A;
          Sum.B += C.B * C.A;
          Sum.A += C.A;
        }
      std::uint32_t P = 0;
      if (Sum.A > 0) {
        auto Byte = [](double V) { return std::uint32_t(std::lround(std::fmin(V, 1.0) * 255)); };
        const double N = Samples * Samples;
        P = (Byte(Sum.A / N) << 24) | (Byte(Sum.R / Sum.A) << 16) | (Byte(Sum.G / Sum.A) << 8) |
            Byte(Sum.B / Sum.A);
      }
      Out[std::size_t(PY) * Size + PX] = P;
    }
  return Out;
}

// Little-endian fields of the icon file.
void Put16(std::string& Out, std::uint32_t V) {
  Out += char(V & 0xFF);
  Out += char(V >> 8 & 0xFF);
}
void Put32(std::string& Out, std::uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

// An icon image as a bitmap: its header (twice the height, for the colour
// rows and the mask's), the colour rows bottom-up as BGRA with straight alpha,
// then the 1-bit mask, set where a pixel is wholly transparent, rows padded to
// 32 bits.
std::string IconBitmap(int Size, const std::vector<std::uint32_t>& Pixels) {
  std::string Out;
  const std::uint32_t MaskStride = std::uint32_t((Size + 31) / 32 * 4);
  Put32(Out, 40);  // the size of the header
  Put32(Out, std::uint32_t(Size));
  Put32(Out, std::uint32_t(2 * Size));
  Put16(Out, 1);   // planes
  Put16(Out, 32);  // bits per pixel
  Put32(Out, 0);   // uncompressed
  Put32(Out, std::uint32_t(Size * Size * 4) + MaskStride * std::uint32_t(Size));
  for (int I = 0; I < 4; ++I) Put32(Out, 0);  // resolution and palette: none
  for (int Y = Size - 1; Y >= 0; --Y)
    for (int X = 0; X < Size; ++X) Put32(Out, Pixels[std::size_t(Y) * std::size_t(Size) + std::size_t(X)]);
  for (int Y = Size - 1; Y >= 0; --Y) {
    std::string Row(MaskStride, '\0');
    for (int X = 0; X < Size; ++X)
      if (Pixels[std::size_t(Y) * std::size_t(Size) + std::size_t(X)] >> 24 == 0)
        Row[std::size_t(X / 8)] = char(Row[std::size_t(X / 8)] | 0x80 >> (X % 8));
    Out += Row;
  }
  return Out;
}

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// The icon file: its directory of the images, then the images in that order.
bool WriteIco(const std::string& Path, const std::vector<std::string>& Images) {
  std::string Out;
  Put16(Out, 0);  // reserved
  Put16(Out, 1);  // an icon, not a cursor
  Put16(Out, std::uint32_t(Images.size()));
  std::uint32_t Offset = std::uint32_t(6 + 16 * Images.size());
  for (std::size_t I = 0; I < Images.size(); ++I) {
    const int Size = Sizes[I];
    Out += char(Size >= 256 ? 0 : Size);  // 0 stands for 256
    Out += char(Size >= 256 ? 0 : Size);
    Out += '\0';  // no palette
    Out += '\0';  // reserved
    Put16(Out, 1);  // planes
    Put16(Out, 32);
    Put32(Out, std::uint32_t(Images[I].size()));
    Put32(Out, Offset);
    Offset += std::uint32_t(Images[I].size());
  }
  for (const std::string& Image : Images) Out += Image;
  std::ofstream File(Path, std::ios::binary);
  File.write(Out.data(), std::streamsize(Out.size()));
  return File.good();
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 3 && Argc != 4) {
    std::fprintf(stderr, "usage: make-icon OUT.cpp PNGDIR [OUT.ico]\n");
    return 2;
  }
  std::vector<std::string> IcoImages;
  std::ofstream Source(Argv[1]);
  Source << "// Generated by tools/make-icon; do not edit.\n"
            "#include \"shell/AppIcon.h\"\n\nnamespace {\n";
  for (int Size : Sizes) {
    const std::vector<std::uint32_t> Pixels = Render(Size);
    const std::string Png = std::string(Argv[2]) + "/sky-" + std::to_string(Size) + ".png";
    SavePngWithAlpha(Png, TPngImage{Size, Size, Pixels});
    IcoImages.push_back(Size >= 256 ? ReadFile(Png) : IconBitmap(Size, Pixels));
    // Runs of equal pixels: the tile's flat sky and cloud make the icon about
    // a tenth of its pixels' size.
    Source << "const TIconRun Icon" << Size << "[] = {";
    std::size_t Runs = 0;
    for (std::size_t I = 0; I < Pixels.size();) {
      std::size_t End = I + 1;
      while (End < Pixels.size() && Pixels[End] == Pixels[I]) ++End;
      if (Runs++ % 6 == 0) Source << "\n";
      char Run[32];
      std::snprintf(Run, sizeof Run, "{%zu,0x%08x},", End - I, unsigned(Pixels[I]));
      Source << Run;
      I = End;
    }
    Source << "\n};\n";
  }
  Source << "}  // namespace\n\nstd::vector<TIconImage> AppIconImages() {\n  return {";
  for (int Size : Sizes) Source << "{" << Size << ", Icon" << Size << "}, ";
  Source << "};\n}\n";
  if (Argc == 4 && !WriteIco(Argv[3], IcoImages)) return 1;
  return Source.good() ? 0 : 1;
}
