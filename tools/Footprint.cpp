#include "Footprint.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr std::int64_t MaxSide = std::int64_t(1) << 16;
constexpr std::int64_t MaxPixels = std::int64_t(1) << 26;
// Longer lines cannot hold two numbers within the limits.
constexpr std::size_t MaxLineLength = 64;

void Usage(const char* Name) {
  std::fprintf(stderr,
               "usage: %s clear|solid < sizes   (one \"W H\" per line, "
               "1 <= W, H <= %lld, W * H <= %lld)\n",
               Name, static_cast<long long>(MaxSide), static_cast<long long>(MaxPixels));
}

int BadLine(const char* Name, std::int64_t Number, const std::string& What) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: line %lld: %s\n", Name, static_cast<long long>(Number), What.c_str());
  Usage(Name);
  return 2;
}

// Says that the input could not be read or the output not written, and why;
// returns exit code 4.
int LostStream(const char* Name, const char* What, int Error) {
  if (Error != 0)
    std::fprintf(stderr, "%s: cannot %s: %s\n", Name, What, std::strerror(Error));
  else
    std::fprintf(stderr, "%s: cannot %s\n", Name, What);
  return 4;
}

// Columns First..Last, or "-" when First is negative (no pixel).
void AppendSpan(std::string& Out, std::int64_t First, std::int64_t Last) {
  if (First < 0)
    Out += '-';
  else
    Out += std::to_string(First) + ',' + std::to_string(Last + 1);
}

// Appends the description of a row of Width pixels; false when the row is not
// of the expected form.
bool DescribeRow(std::string& Out, const std::uint32_t* Row, std::int32_t Width, bool Solid) {
  const std::uint32_t Bg = FootprintPixel(FootprintBackground), Br = FootprintPixel(FootprintBrush);
  std::int64_t First = -1, Last = -1, FirstBrush = -1, LastBrush = -1, Painted = 0, Brushed = 0;
  for (std::int32_t X = 0; X < Width; ++X) {
    const std::uint32_t P = Row[X] & 0xFFFFFF;
    if (P == Bg) continue;
    if (First < 0) First = X;
    Last = X;
    ++Painted;
    if (P == Br) {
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

bool ParseNumbers(const std::string& Line, std::int64_t& W, std::int64_t& H) {
  std::istringstream In(Line);
  std::string Rest;
  return (In >> W >> H) && !(In >> Rest);
}

bool SizeInRange(std::int64_t W, std::int64_t H) {
  return W >= 1 && H >= 1 && W <= MaxSide && H <= MaxSide && W * H <= MaxPixels;
}

// The next line of input without its line end; false at the end of input. Only
// its first MaxLineLength + 1 characters are kept, so a huge line costs no
// memory; TooLong says that the rest was dropped. A failed read ends the input
// too, with its errno in ReadError.
bool ReadLine(std::string& Line, bool& TooLong, int& ReadError) {
  Line.clear();
  TooLong = false;
  const auto Next = [&] {
    const int C = std::getchar();
    if (C == EOF && std::ferror(stdin) && ReadError == 0) ReadError = errno != 0 ? errno : EIO;
    return C;
  };
  int C = Next();
  if (C == EOF) return false;
  for (; C != EOF && C != '\n'; C = Next()) {
    if (Line.size() > MaxLineLength)
      TooLong = true;
    else
      Line += char(C);
  }
  if (!Line.empty() && Line.back() == '\r') Line.pop_back();  // a line written on Windows
  return true;
}

}  // namespace

int RunFootprintTool(const char* Name, int Argc, char** Argv, TFootprintPainter& Painter) {
  if (Argc != 2 || (std::strcmp(Argv[1], "clear") != 0 && std::strcmp(Argv[1], "solid") != 0)) {
    Usage(Name);
    return 2;
  }
  const bool Solid = std::strcmp(Argv[1], "solid") == 0;
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // lines end as in the reference files, without a carriage return
#endif
  bool AllOk = true;
  std::string Line, Out;
  bool TooLong = false;
  int ReadError = 0;
  for (std::int64_t Number = 1; ReadLine(Line, TooLong, ReadError); ++Number) {
    std::int64_t W = 0, H = 0;
    if (TooLong || !ParseNumbers(Line, W, H)) return BadLine(Name, Number, "expected two whole numbers \"W H\"");
    if (!SizeInRange(W, H))
      return BadLine(Name, Number, "size " + std::to_string(W) + " x " + std::to_string(H) + " is out of range");
    Out = "e " + std::string(Argv[1]) + ' ' + std::to_string(W) + ' ' + std::to_string(H) + ':';
    // Drawn band by band, so memory stays bounded.
    const std::int64_t Band = std::max<std::int64_t>(1, std::min(H, FootprintBandPixels / W));
    for (std::int64_t Y0 = 0; Y0 < H; Y0 += Band) {
      const std::int32_t Rows = std::int32_t(std::min(Band, H - Y0));
      if (!Painter.PaintBand(Solid, std::int32_t(W), std::int32_t(H), std::int32_t(Y0), Rows)) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: line %lld: cannot paint %lld x %lld\n", Name, static_cast<long long>(Number),
                     static_cast<long long>(W), static_cast<long long>(H));
        return 3;
      }
      for (std::int32_t Y = 0; Y < Rows; ++Y) {
        Out += ' ';
        AllOk = DescribeRow(Out, Painter.Row(Y), std::int32_t(W), Solid) && AllOk;
      }
    }
    Out += '\n';
    errno = 0;
    if (std::fwrite(Out.data(), 1, Out.size(), stdout) != Out.size())
      return LostStream(Name, "write the output", errno);
  }
  if (ReadError != 0) return LostStream(Name, "read the input", ReadError);
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return LostStream(Name, "write the output", errno);
  return AllOk ? 0 : 1;
}
