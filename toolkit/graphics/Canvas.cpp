// Rectangles, copies, fills, focus rectangles and lines on a canvas, by GDI's pixel rules.
// Every routine clips once (normalise, intersect with the surface, return if empty)
// with 64-bit edges, so any int32 coordinates are safe and the pixel loops need no checks.
#include "Canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "toolkit/base/Exceptions.h"
#include "SpanFill.h"
#include "WideInt.h"

// With a solid pen of width w the outer w columns and rows of the normalised box
// take the pen and the brush fills the rest; a clear pen fills columns X1..X2-2
// and rows Y1..Y2-2 with the brush; a 1 x 1 box paints nothing.
void TCanvas::Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
  const TPixelSurface S = Target.RequireSurface();
  const TRect Box = Rect(X1, Y1, X2, Y2).Normalized();
  if (Box.Width() == 1 && Box.Height() == 1) return;
  const bool HasPen = Pen.Style != psClear;
  const bool HasBrush = Brush.Style != bsClear;
  if (!HasPen && !HasBrush) return;

  std::int64_t L = Box.Left, T = Box.Top, R = Box.Right, B = Box.Bottom;
  // A clear pen leaves the last column and row to where the outline would have been.
  const std::int64_t PenWidth = HasPen ? std::max<std::int32_t>(Pen.Width, 1) : 0;
  if (!HasPen) --R, --B;
  const TRect Clip = S.Clip(L, T, R, B);
  if (Clip.IsEmpty()) return;

  const TPixel PenPixel = ColorToPixel(Pen.Color);
  const TPixel BrushPixel = ColorToPixel(Brush.Color);
  const std::int64_t InnerL = std::min(L + PenWidth, R), InnerR = std::max(R - PenWidth, InnerL);
  for (std::int32_t Y = Clip.Top; Y < Clip.Bottom; ++Y) {
    if (Y < T + PenWidth || Y >= B - PenWidth) {
      FillSpan(S, Y, Clip.Left, Clip.Right, PenPixel);
      continue;
    }
    if (HasPen) {
      FillSpan(S, Y, L, InnerL, PenPixel);
      FillSpan(S, Y, InnerR, R, PenPixel);
    }
    if (HasBrush) FillSpan(S, Y, InnerL, InnerR, BrushPixel);
  }
  Target.Damaged(Clip);
}

// Fills columns Left..Right-1 and rows Top..Bottom-1 of the normalised R with the
// brush; a clear brush paints nothing.
void TCanvas::FillRect(const TRect& R) {
  const TPixelSurface S = Target.RequireSurface();
  if (Brush.Style == bsClear) return;
  const TRect N = R.Normalized();
  const TRect Clip = S.Clip(N);
  if (Clip.IsEmpty()) return;
  const TPixel P = ColorToPixel(Brush.Color);
  for (std::int32_t Y = Clip.Top; Y < Clip.Bottom; ++Y) FillSpan(S, Y, Clip.Left, Clip.Right, P);
  Target.Damaged(Clip);
}

// Inverts the pixels with an even X + Y on the edge columns Left and Right-1 and
// edge rows Top and Bottom-1 of the normalised R, each once.
void TCanvas::DrawFocusRect(const TRect& R) {
  const TPixelSurface S = Target.RequireSurface();
  const TRect N = R.Normalized();
  const TRect Clip = S.Clip(N);
  if (Clip.IsEmpty()) return;
  const std::int64_t LastColumn = N.Right - std::int64_t(1), LastRow = N.Bottom - std::int64_t(1);
  for (std::int32_t Y = Clip.Top; Y < Clip.Bottom; ++Y) {
    TPixel* Row = S.Row(Y);
    if (Y == N.Top || Y == LastRow) {
      for (std::int64_t X = Clip.Left + ((std::int64_t(Clip.Left) + Y) & 1); X < Clip.Right; X += 2)
        Row[X] ^= 0x00FFFFFF;
      continue;
    }
    if (Clip.Left == N.Left && ((std::int64_t(N.Left) + Y) & 1) == 0) Row[N.Left] ^= 0x00FFFFFF;
    if (Clip.Right - 1 == LastColumn && LastColumn != N.Left && ((LastColumn + Y) & 1) == 0)
      Row[LastColumn] ^= 0x00FFFFFF;
  }
  Target.Damaged(Clip);
}

// Pixel k (0 <= k < N) of a line N steps long on its major axis lies A * k / N
// steps along its minor axis, rounded to nearest with halves toward the start.
static std::int64_t MinorOffset(std::int64_t K, std::int64_t N, std::int64_t A) {
  return std::int64_t(FloorDiv(TWideInt(2) * K * A + N - 1, TWideInt(2) * N));
}

// The first step k >= 0 whose minor offset is at least Target; N when none is.
static std::int64_t FirstStepReaching(std::int64_t Target, std::int64_t N, std::int64_t A) {
  if (Target <= 0) return 0;
  if (A == 0) return N;
  return std::int64_t(std::min<TWideInt>(N, CeilDiv(TWideInt(2) * N * Target - N + 1, TWideInt(2) * A)));
}

// The offsets d for which Start + Sign * d lies in [0, Size), as [Low, High).
static void OffsetsInside(std::int64_t Start, std::int64_t Sign, std::int64_t Size,
                        std::int64_t& OffsetLow, std::int64_t& OffsetHigh) {
  if (Sign > 0) {
    OffsetLow = -Start;
    OffsetHigh = Size - Start;
  } else {
    OffsetLow = Start - Size + 1;
    OffsetHigh = Start + 1;
  }
}

// Bresenham line from the pen position to (X, Y) without its end pixel, in the pen
// colour and one pixel wide; only the steps on the surface are visited, so a line's
// pixels are the same however far it runs past the surface.
void TCanvas::LineTo(std::int32_t X, std::int32_t Y) {
  const TPixelSurface S = Target.RequireSurface();
  const TPoint From = PenPos;
  PenPos = {X, Y};
  if (Pen.Style == psClear) return;

  const std::int64_t DX = std::int64_t(X) - From.X, DY = std::int64_t(Y) - From.Y;
  const bool XMajor = std::abs(DX) >= std::abs(DY);
  const std::int64_t N = XMajor ? std::abs(DX) : std::abs(DY);
  const std::int64_t A = XMajor ? std::abs(DY) : std::abs(DX);
  if (N == 0) return;
  const std::int64_t MajorStart = XMajor ? From.X : From.Y, MinorStart = XMajor ? From.Y : From.X;
  const std::int64_t MajorSign = (XMajor ? DX : DY) < 0 ? -1 : 1;
  const std::int64_t MinorSign = (XMajor ? DY : DX) < 0 ? -1 : 1;
  const std::int64_t MajorSize = XMajor ? S.Width : S.Height, MinorSize = XMajor ? S.Height : S.Width;

  // Clip: the major axis gives steps directly, the minor axis through the inverse of MinorOffset.
  std::int64_t First, Last;
  OffsetsInside(MajorStart, MajorSign, MajorSize, First, Last);
  First = std::max<std::int64_t>(First, 0);
  Last = std::min(Last, N);
  std::int64_t OffsetLow, OffsetHigh;
  OffsetsInside(MinorStart, MinorSign, MinorSize, OffsetLow, OffsetHigh);
  First = std::max(First, FirstStepReaching(OffsetLow, N, A));
  Last = std::min(Last, FirstStepReaching(OffsetHigh, N, A));
  if (First >= Last) return;

  const TPixel P = ColorToPixel(Pen.Color);
  const TWideInt Start = TWideInt(2) * First * A + N - 1;
  std::int64_t Offset = std::int64_t(Start / (TWideInt(2) * N));
  std::int64_t Error = std::int64_t(Start % (TWideInt(2) * N));
  std::int64_t Major = MajorStart + MajorSign * First;
  for (std::int64_t K = First; K < Last; ++K) {
    const std::int64_t Minor = MinorStart + MinorSign * Offset;
    if (XMajor)
      S.Row(std::int32_t(Minor))[Major] = P;
    else
      S.Row(std::int32_t(Major))[Minor] = P;
    Major += MajorSign;
    Error += 2 * A;
    if (Error >= 2 * N) Error -= 2 * N, ++Offset;
  }

  const std::int64_t MajorA = MajorStart + MajorSign * First, MajorB = Major - MajorSign;
  const std::int64_t MinorA = MinorStart + MinorSign * MinorOffset(First, N, A);
  const std::int64_t MinorB = MinorStart + MinorSign * MinorOffset(Last - 1, N, A);
  const std::int64_t XA = XMajor ? MajorA : MinorA, XB = XMajor ? MajorB : MinorB;
  const std::int64_t YA = XMajor ? MinorA : MajorA, YB = XMajor ? MinorB : MajorB;
  Target.Damaged({std::int32_t(std::min(XA, XB)), std::int32_t(std::min(YA, YB)),
                  std::int32_t(std::max(XA, XB) + 1), std::int32_t(std::max(YA, YB) + 1)});
}

// One axis of a copy. Destination offset i (0 <= i < DestSize from DestStart)
// reads source offset Map(i) = floor((2i + 1) * SourceSize / (2 * DestSize)), the
// source pixel under the centre of the destination pixel, counted from the far
// source edge when Mirror. [First, Last) are the offsets whose pixels lie on both surfaces.
struct TCopyAxis {
  std::int64_t DestStart, DestSize, SourceStart, SourceSize;
  bool Mirror;
  std::int64_t First, Last;

  // The first destination offset whose source offset is at least T (0 <= T <= SourceSize).
  std::int64_t FirstReading(std::int64_t T) const {
    return std::int64_t(CeilDiv(TWideInt(2) * DestSize * T, SourceSize) / 2);
  }
  std::int64_t SourceCoordinate(std::int64_t J) const {
    return Mirror ? SourceStart + SourceSize - 1 - J : SourceStart + J;
  }
};

// A rectangle's corners on one axis become start and size; extents of opposite
// sign mirror the copy, as negative extents do for StretchBlt.
static TCopyAxis MakeCopyAxis(std::int32_t D1, std::int32_t D2, std::int32_t S1, std::int32_t S2,
                              std::int32_t DestLimit, std::int32_t SourceLimit) {
  TCopyAxis Axis;
  Axis.Mirror = (D2 < D1) != (S2 < S1);
  Axis.DestStart = std::min(D1, D2);
  Axis.DestSize = std::abs(std::int64_t(D2) - D1);
  Axis.SourceStart = std::min(S1, S2);
  Axis.SourceSize = std::abs(std::int64_t(S2) - S1);
  std::int64_t Low, High;  // source offsets on the source surface
  if (Axis.Mirror) {
    Low = Axis.SourceStart + Axis.SourceSize - SourceLimit;
    High = Axis.SourceStart + Axis.SourceSize;
  } else {
    Low = -Axis.SourceStart;
    High = SourceLimit - Axis.SourceStart;
  }
  Low = std::max<std::int64_t>(Low, 0);
  High = std::min(High, Axis.SourceSize);
  Axis.First = std::max<std::int64_t>(-Axis.DestStart, 0);
  Axis.Last = std::min<std::int64_t>(Axis.DestSize, DestLimit - Axis.DestStart);
  if (Low >= High) {
    Axis.Last = Axis.First;
    return Axis;
  }
  Axis.First = std::max(Axis.First, Axis.FirstReading(Low));
  Axis.Last = std::min(Axis.Last, Axis.FirstReading(High));
  return Axis;
}

// Steps Map(i) along consecutive destination offsets without 128-bit division.
struct TNearestStep {
  std::int64_t J, Remainder, StepJ, StepRemainder, Denominator;
  TNearestStep(const TCopyAxis& Axis, std::int64_t I) {
    Denominator = 2 * Axis.DestSize;
    const TWideInt Numerator = (TWideInt(2) * I + 1) * Axis.SourceSize;
    J = std::int64_t(Numerator / Denominator);
    Remainder = std::int64_t(Numerator % Denominator);
    StepJ = 2 * Axis.SourceSize / Denominator;
    StepRemainder = 2 * Axis.SourceSize % Denominator;
  }
  void Next() {
    J += StepJ;
    Remainder += StepRemainder;
    if (Remainder >= Denominator) Remainder -= Denominator, ++J;
  }
};

// Pixel (X, Y) of a source is Row(Y)[X - OriginX].
struct TSourcePixels {
  const TPixel* Base;
  std::ptrdiff_t Stride;
  std::int64_t OriginX, OriginY;
  const TPixel* Row(std::int64_t Y) const { return Base + (Y - OriginY) * Stride; }
};

// Whether the Block pixels at A and B are all equal, compared four at a time.
constexpr std::int64_t Block = 16;
using TFourPixels = TPixel __attribute__((vector_size(16)));
static bool BlockEqual(const TPixel* A, const TPixel* B) {
  TFourPixels Diff{};
  for (std::int64_t K = 0; K < Block; K += 4) {
    TFourPixels X, Y;
    std::memcpy(&X, A + K, sizeof X);
    std::memcpy(&Y, B + K, sizeof Y);
    Diff |= X ^ Y;
  }
  std::uint64_t Halves[2];
  std::memcpy(Halves, &Diff, sizeof Halves);
  return (Halves[0] | Halves[1]) == 0;
}

// The pixels [First, End) of the N at A and B from the first to the last that
// differ; First == End == N when none do. One forward pass over both rows a
// block at a time (the rows are seldom in the cache: a streaming read is what
// makes this as cheap as the copy), then a look inside the first and the last
// block that differ.
static void DifferingSpan(const TPixel* A, const TPixel* B, std::int64_t N, std::int64_t& First,
                          std::int64_t& End) {
  std::int64_t FirstBlock = -1, LastBlock = -1, I = 0;
  for (; I + Block <= N; I += Block)
    if (!BlockEqual(A + I, B + I)) {
      if (FirstBlock < 0) FirstBlock = I;
      LastBlock = I;
    }
  std::int64_t TailFirst = -1, TailLast = -1;
  for (std::int64_t K = I; K < N; ++K)
    if (A[K] != B[K]) {
      if (TailFirst < 0) TailFirst = K;
      TailLast = K;
    }
  if (FirstBlock < 0 && TailFirst < 0) {
    First = End = N;
    return;
  }
  First = FirstBlock >= 0 ? FirstBlock : TailFirst;
  while (A[First] == B[First]) ++First;
  std::int64_t Last = TailLast >= 0 ? TailLast : LastBlock + Block - 1;
  while (A[Last] == B[Last]) --Last;
  End = Last + 1;
}

static bool MemoryOverlaps(const TPixelSurface& A, const TRect& RA, const TPixelSurface& B,
                           const TRect& RB) {
  const auto Begin = [](const TPixelSurface& S, const TRect& R) {
    return reinterpret_cast<std::uintptr_t>(S.Row(R.Top) + R.Left);
  };
  const auto End = [](const TPixelSurface& S, const TRect& R) {
    return reinterpret_cast<std::uintptr_t>(S.Row(R.Bottom - 1) + R.Right);
  };
  return Begin(A, RA) < End(B, RB) && Begin(B, RB) < End(A, RA);
}

// The copy mode's raster operation on one pixel: bit 4P + 2S + D of the
// operation byte is the result where the pattern, source and destination bits
// are P, S and D.
static TPixel RasterOperation(std::uint8_t Operation, TPixel P, TPixel S, TPixel D) {
  TPixel R = 0;
  for (int I = 0; I < 8; ++I)
    if ((Operation >> I) & 1) R |= ((I & 4) ? P : ~P) & ((I & 2) ? S : ~S) & ((I & 1) ? D : ~D);
  return R & 0x00FFFFFF;
}

// StretchBlt with CopyMode's raster operation. Each rectangle covers its
// normalised columns and rows; a rectangle reversed on an axis where the other
// is not mirrors the copy on that axis. Sizes that differ scale by nearest
// neighbour. Destination pixels whose source pixel lies off the source surface,
// or that lie off this surface, are left alone; the brush's colour is the
// pattern of the operations that use one.
void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (Canvas == nullptr || Dest.Width() == 0 || Dest.Height() == 0 || Source.Width() == 0 ||
      Source.Height() == 0)
    return;
  const TPixelSurface D = Target.RequireSurface();
  const TPixelSurface S = Canvas->Target.RequireSurface();
  const TCopyAxis AX = MakeCopyAxis(Dest.Left, Dest.Right, Source.Left, Source.Right, D.Width, S.Width);
  const TCopyAxis AY = MakeCopyAxis(Dest.Top, Dest.Bottom, Source.Top, Source.Bottom, D.Height, S.Height);
  if (AX.First >= AX.Last || AY.First >= AY.Last) return;
  const TRect Area{std::int32_t(AX.DestStart + AX.First), std::int32_t(AY.DestStart + AY.First),
                   std::int32_t(AX.DestStart + AX.Last), std::int32_t(AY.DestStart + AY.Last)};

  const std::uint8_t Operation = std::uint8_t(std::uint32_t(CopyMode) >> 16);
  const bool PlainCopy = Operation == std::uint8_t(std::uint32_t(cmSrcCopy) >> 16);

  if (PlainCopy && AX.DestSize == AX.SourceSize && AY.DestSize == AY.SourceSize && !AX.Mirror && !AY.Mirror) {
    // Row order as memmove's: a destination after its source in memory is copied
    // from the end. Each row is written from its first to its last differing
    // pixel, and the damage is the box of those spans: a window then presents
    // what the copy changed, not all it covered.
    TPixel* To = D.Row(Area.Top) + Area.Left;
    const TPixel* From = S.Row(std::int32_t(AY.SourceStart + AY.First)) + (AX.SourceStart + AX.First);
    const std::int64_t Width = Area.Width(), Rows = Area.Height();
    const bool Backward = std::less<const TPixel*>()(From, To);
    TRect Changed;
    for (std::int64_t K = 0; K < Rows; ++K) {
      const std::int64_t Y = Backward ? Rows - 1 - K : K;
      TPixel* Row = To + Y * D.Stride;
      const TPixel* Saved = From + Y * S.Stride;
      std::int64_t First = 0, End = 0;
      DifferingSpan(Saved, Row, Width, First, End);
      if (First == End) continue;
      std::memmove(Row + First, Saved + First, std::size_t(End - First) * sizeof(TPixel));
      Changed = UnionRect(Changed, {Area.Left + std::int32_t(First), Area.Top + std::int32_t(Y),
                                    Area.Left + std::int32_t(End), Area.Top + std::int32_t(Y) + 1});
    }
    if (!Changed.IsEmpty()) Target.Damaged(Changed);
    return;
  }

  // A scaled, mirrored or combining copy cannot be ordered to survive overlap,
  // so an overlapping source is read from a copy of it.
  const TRect SourceArea = S.Clip(AX.SourceStart, AY.SourceStart, AX.SourceStart + AX.SourceSize,
                                  AY.SourceStart + AY.SourceSize);
  TSourcePixels From{S.Row(SourceArea.Top) + SourceArea.Left, S.Stride, SourceArea.Left, SourceArea.Top};
  std::unique_ptr<TPixel[]> Copy;
  if (MemoryOverlaps(D, Area, S, SourceArea)) {
    const std::int64_t W = SourceArea.Width(), H = SourceArea.Height();
    try {
      Copy = std::make_unique_for_overwrite<TPixel[]>(std::size_t(W * H));
    } catch (const std::bad_alloc&) {
      throw EOutOfResources("Out of system resources: no memory for an overlapping copy");
    }
    for (std::int64_t Y = 0; Y < H; ++Y)
      std::memcpy(Copy.get() + Y * W, From.Row(SourceArea.Top + Y),
                  std::size_t(W) * sizeof(TPixel));
    From.Base = Copy.get();
    From.Stride = W;
  }

  const TPixel Pattern = ColorToPixel(Brush.Color);
  TNearestStep Y(AY, AY.First);
  for (std::int64_t I = AY.First; I < AY.Last; ++I, Y.Next()) {
    const TPixel* SourceRow = From.Row(AY.SourceCoordinate(Y.J));
    TPixel* DestRow = D.Row(std::int32_t(AY.DestStart + I));
    TNearestStep X(AX, AX.First);
    for (std::int64_t K = AX.First; K < AX.Last; ++K, X.Next()) {
      const TPixel S = SourceRow[AX.SourceCoordinate(X.J) - From.OriginX];
      TPixel& To = DestRow[AX.DestStart + K];
      To = PlainCopy ? S : RasterOperation(Operation, Pattern, S, To);
    }
  }
  Target.Damaged(Area);
}
