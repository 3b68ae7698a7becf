// Prints the pixels our canvas's Ellipse(0, 0, W, H) paints, for each line "W H"
// read from stdin, in the line format of the GDI reference footprints:
//   e clear W H: R0 R1 ...      (the span the brush filled, per row)
//   e solid W H: U/F ...        (the span painted at all / the span of the brush)
// Spans are half-open "a,b" or "-". A row whose painted pixels are not one span
// prints "?", and the exit code is then 1. W and H run from 1 to 65536 with
// W x H at most 2^26 pixels, so a line takes well under a second and prints at
// most a few megabytes; a bad line is named by its number, with exit code 2.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/graphics/Canvas.h"

static constexpr std::int64_t MaxSide = std::int64_t(1) << 16;
static constexpr std::int64_t MaxPixels = std::int64_t(1) << 26;
// Longer lines cannot hold two numbers within the limits.
static constexpr std::size_t MaxLineLength = 64;
static constexpr std::int64_t BandPixels = std::int64_t(1) << 22;

static constexpr TColor Background = clBlack;
static constexpr TColor BrushColor = RGBToColor(20, 200, 40);
static constexpr TColor PenColor = RGBToColor(240, 10, 120);

// A band of rows over a pixel vector.
class TBandTarget final : public TCanvasTarget {
 public:
  void Resize(std::int32_t Width, std::int32_t Height) {
    Pixels.assign(std::size_t(Width) * std::size_t(Height), ColorToPixel(Background));
    Surface = {Pixels.data(), Width, Height, Width};
  }
  const TPixelSurface& RequireSurface() override { return Surface; }
  void Damaged(const TRect&) override {}
  TPixelSurface Surface;

 private:
  std::vector<TPixel> Pixels;
};

static void Usage() {
  std::fprintf(stderr,
               "usage: ellipse-footprint clear|solid < sizes   (one \"W H\" per line, "
               "1 <= W, H <= %lld, W * H <= %lld)\n",
               static_cast<long long>(MaxSide), static_cast<long long>(MaxPixels));
}

static int BadLine(std::int64_t Number, const std::string& What) {
  std::fflush(stdout);
  std::fprintf(stderr, "ellipse-footprint: line %lld: %s\n", static_cast<long long>(Number), What.c_str());
  Usage();
  return 2;
}

// Columns First..Last, or "-" when First is negative (no pixel).
static void AppendSpan(std::string& Out, std::int64_t First, std::int64_t Last) {
  if (First < 0)
    Out += '-';
  else
    Out += std::to_string(First) + ',' + std::to_string(Last + 1);
}

// Appends row Y's description; false when the row is not of the expected form.
static bool DescribeRow(std::string& Out, const TPixelSurface& S, std::int32_t Y, bool Solid) {
  const TPixel* Row = S.Row(Y);
  const TPixel Bg = ColorToPixel(Background), Br = ColorToPixel(BrushColor);
  std::int64_t First = -1, Last = -1, FirstBrush = -1, LastBrush = -1, Painted = 0, Brushed = 0;
  for (std::int32_t X = 0; X < S.Width; ++X) {
    if (Row[X] == Bg) continue;
    if (First < 0) First = X;
    Last = X;
    ++Painted;
    if (Row[X] == Br) {
      if (FirstBrush < 0) FirstBrush = X;
      LastBrush = X;
      ++Brushed;
    }
  }
  bool Ok = First < 0 || Painted == Last - First + 1;
  Ok = Ok && (FirstBrush < 0 || Brushed == LastBrush - FirstBrush + 1);
  if (!Ok) {
    Out += '?';
    return false;
  }
  if (!Solid) {
    AppendSpan(Out, First, Last);
    return Painted == Brushed;
  }
  AppendSpan(Out, First, Last);
  Out += '/';
  AppendSpan(Out, FirstBrush, LastBrush);
  return true;
}

static bool ParseNumbers(const std::string& Line, std::int64_t& W, std::int64_t& H) {
  std::istringstream In(Line);
  std::string Rest;
  return (In >> W >> H) && !(In >> Rest);
}

static bool SizeInRange(std::int64_t W, std::int64_t H) {
  return W >= 1 && H >= 1 && W <= MaxSide && H <= MaxSide && W * H <= MaxPixels;
}

// The next line of input without its newline; false at the end of input. Only
// its first MaxLineLength + 1 characters are kept, so a huge line costs no
// memory; TooLong says that the rest was dropped.
static bool ReadLine(std::string& Line, bool& TooLong) {
  Line.clear();
  TooLong = false;
  int C = std::getchar();
  if (C == EOF) return false;
  for (; C != EOF && C != '\n'; C = std::getchar()) {
    if (Line.size() > MaxLineLength)
      TooLong = true;
    else
      Line += char(C);
  }
  return true;
}

int main(int Argc, char** Argv) {
  if (Argc != 2 || (std::strcmp(Argv[1], "clear") != 0 && std::strcmp(Argv[1], "solid") != 0)) {
    Usage();
    return 2;
  }
  const bool Solid = std::strcmp(Argv[1], "solid") == 0;
  TBandTarget Target;
  TCanvas Canvas(Target);
  Canvas.Pen.Style = Solid ? psSolid : psClear;
  Canvas.Pen.Color = PenColor;
  Canvas.Pen.Width = 1;
  Canvas.Brush.Style = bsSolid;
  Canvas.Brush.Color = BrushColor;

  bool AllOk = true;
  std::string Line, Out;
  bool TooLong = false;
  for (std::int64_t Number = 1; ReadLine(Line, TooLong); ++Number) {
    std::int64_t W = 0, H = 0;
    if (TooLong || !ParseNumbers(Line, W, H)) return BadLine(Number, "expected two whole numbers \"W H\"");
    if (!SizeInRange(W, H))
      return BadLine(Number, "size " + std::to_string(W) + " x " + std::to_string(H) + " is out of range");
    Out = "e " + std::string(Argv[1]) + ' ' + std::to_string(W) + ' ' + std::to_string(H) + ':';
    // Drawn band by band, the box shifted up, so memory stays bounded.
    const std::int64_t Band = std::max<std::int64_t>(1, std::min(H, BandPixels / W));
    for (std::int64_t Y0 = 0; Y0 < H; Y0 += Band) {
      const std::int32_t Rows = std::int32_t(std::min(Band, H - Y0));
      Target.Resize(std::int32_t(W), Rows);
      Canvas.Ellipse(0, std::int32_t(-Y0), std::int32_t(W), std::int32_t(H - Y0));
      for (std::int32_t Y = 0; Y < Rows; ++Y) {
        Out += ' ';
        AllOk = DescribeRow(Out, Target.Surface, Y, Solid) && AllOk;
      }
    }
    Out += '\n';
    std::fputs(Out.c_str(), stdout);
  }
  return AllOk ? 0 : 1;
}
