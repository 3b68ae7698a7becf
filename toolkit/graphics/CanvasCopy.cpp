// CopyRect: GDI's StretchBlt on a canvas, with clipping on both surfaces,
// mirroring, nearest-neighbour scaling, overlap and the copy mode's raster
// operation. Clips with 64-bit edges, so any int32 coordinates are safe.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "Canvas.h"
#include "WideInt.h"
#include "toolkit/base/Exceptions.h"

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
    if (DestSize == SourceSize) return T;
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

// R moved by O, if that fits in 32 bits.
static std::optional<TRect> Offset(const TRect& R, TPoint O) {
  const std::int64_t L = std::int64_t(R.Left) + O.X, T = std::int64_t(R.Top) + O.Y;
  const std::int64_t Rt = std::int64_t(R.Right) + O.X, B = std::int64_t(R.Bottom) + O.Y;
  const auto Fits = [](std::int64_t V) { return V >= INT32_MIN && V <= INT32_MAX; };
  if (!Fits(L) || !Fits(T) || !Fits(Rt) || !Fits(B)) return std::nullopt;
  return TRect{std::int32_t(L), std::int32_t(T), std::int32_t(Rt), std::int32_t(B)};
}

// Rows whose pixels a copy asks for before it reaches them.
constexpr std::int64_t RowsAhead = 4;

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

// The part of a copy that lies on both surfaces: Area on the destination, and
// the two axes that map it to the source.
struct TClippedCopy {
  TCopyAxis X, Y;
  TRect Area;
};

// None when no destination pixel reads a source pixel.
static std::optional<TClippedCopy> ClipCopy(const TRect& Dest, const TRect& Source,
                                                         const TPixelSurface& D, const TPixelSurface& S) {
  TClippedCopy C;
  C.X = MakeCopyAxis(Dest.Left, Dest.Right, Source.Left, Source.Right, D.Width, S.Width);
  C.Y = MakeCopyAxis(Dest.Top, Dest.Bottom, Source.Top, Source.Bottom, D.Height, S.Height);
  if (C.X.First >= C.X.Last || C.Y.First >= C.Y.Last) return std::nullopt;
  C.Area = {std::int32_t(C.X.DestStart + C.X.First), std::int32_t(C.Y.DestStart + C.Y.First),
            std::int32_t(C.X.DestStart + C.X.Last), std::int32_t(C.Y.DestStart + C.Y.Last)};
  return C;
}

// The rows of a copy of equal sizes: Area's rows on the destination at To, the
// source's at From. Backward when the destination lies after its source in
// memory, so that its rows are copied from the end, as memmove would.
struct TRowCopy {
  TRect Area;
  TPixel* To;
  const TPixel* From;
  std::ptrdiff_t ToStride, FromStride;
  TPoint SourceTopLeft;
  bool Backward;
};

// Between two stores that count their writes, the same copy as the last one
// onto this store needs only the box written here since, copied without
// comparing (what was drawn there seldom equals the source, and reading the
// destination costs more than writing it); the rest still equals the source,
// which nothing has touched meanwhile. Returns the copy to remember once it is
// made (none when a store does not count its writes, or the two are one store,
// whose copy may change its own source), and narrows Look (area-relative) to
// the part written since and sets Remembered when the copy is the one remembered.
static std::optional<TCopyMemo> RecallCopy(const TRowCopy& Rows, TCanvasTarget& DestTarget,
                                                        TPixelWrites* DestWrites, TCanvasTarget& SourceTarget,
                                                        TPixelWrites* SourceWrites, std::uint64_t SourceStamp,
                                                        TRect& Look, bool& Remembered) {
  if (!DestWrites || !SourceWrites || DestWrites == SourceWrites) return std::nullopt;
  const std::optional<TRect> DestInStore = Offset(Rows.Area, DestTarget.WritesOrigin());
  const TPoint S = Rows.SourceTopLeft;
  const std::int32_t W = std::int32_t(Rows.Area.Width()), H = std::int32_t(Rows.Area.Height());
  const std::optional<TRect> SourceInStore = Offset({S.X, S.Y, S.X + W, S.Y + H}, SourceTarget.WritesOrigin());
  if (!DestInStore || !SourceInStore) return std::nullopt;
  const TCopyMemo Memo{SourceWrites, SourceStamp,   *DestInStore,  *SourceInStore,
                       Rows.To,      Rows.From,     Rows.ToStride, Rows.FromStride};
  if (const std::optional<TRect> Since = DestWrites->WrittenSince(Memo)) {
    Remembered = true;
    const TRect& M = Memo.Dest;
    const TRect Part = IntersectRect(*Since, M);
    Look = Part.IsEmpty() ? TRect{}
                          : TRect{Part.Left - M.Left, Part.Top - M.Top, Part.Right - M.Left, Part.Bottom - M.Top};
  }
  return Memo;
}

// Copies Look (area-relative) row by row, each row from its first to its last
// pixel that differs, or whole when Whole; returns the box of the pixels
// written (destination coordinates). The rows are short and far apart, and
// seldom in the cache: asking for a few rows ahead keeps many of their lines on
// the way at once.
static TRect CopyRows(const TRowCopy& Rows, const TRect& Look, bool Whole) {
  const std::int64_t LookRows = Look.Height();
  const auto RowAt = [&](std::int64_t K) { return Look.Top + (Rows.Backward ? LookRows - 1 - K : K); };
  const auto Prefetch = [&](std::int64_t K) {
    if (K >= LookRows) return;
    const std::int64_t Y = RowAt(K);
    const char* A = reinterpret_cast<const char*>(Rows.From + Y * Rows.FromStride + Look.Left);
    const char* B = reinterpret_cast<const char*>(Rows.To + Y * Rows.ToStride + Look.Left);
    for (std::int64_t Byte = 0; Byte < Look.Width() * std::int64_t(sizeof(TPixel)); Byte += 64) {
      __builtin_prefetch(A + Byte);
      __builtin_prefetch(B + Byte, 1);
    }
  };
  for (std::int64_t K = 0; K < RowsAhead; ++K) Prefetch(K);
  TRect Changed;
  for (std::int64_t K = 0; K < LookRows; ++K) {
    Prefetch(K + RowsAhead);
    const std::int64_t Y = RowAt(K);
    TPixel* Row = Rows.To + Y * Rows.ToStride + Look.Left;
    const TPixel* Saved = Rows.From + Y * Rows.FromStride + Look.Left;
    std::int64_t First = 0, End = Look.Width();
    if (!Whole) DifferingSpan(Saved, Row, Look.Width(), First, End);
    if (First == End) continue;
    std::memmove(Row + First, Saved + First, std::size_t(End - First) * sizeof(TPixel));
    const std::int32_t Left = Rows.Area.Left + Look.Left;
    Changed = UnionRect(Changed, {Left + std::int32_t(First), Rows.Area.Top + std::int32_t(Y),
                                  Left + std::int32_t(End), Rows.Area.Top + std::int32_t(Y) + 1});
  }
  return Changed;
}

// A plain copy of equal sizes, not mirrored: writes only the pixels that differ
// (or, for a copy remembered, the part written since), and the damage is the
// box of those spans, so that a window presents what the copy changed, not all
// it covered.
static void CopyPlain(const TClippedCopy& C, const TPixelSurface& D, const TPixelSurface& S,
                                   TCanvasTarget& DestTarget, TCanvasTarget& SourceTarget,
                                   TPixelWrites* SourceWrites, std::uint64_t SourceStamp) {
  const TPoint SourceTopLeft{std::int32_t(C.X.SourceStart + C.X.First), std::int32_t(C.Y.SourceStart + C.Y.First)};
  TRowCopy Rows{C.Area, D.Row(C.Area.Top) + C.Area.Left, S.Row(SourceTopLeft.Y) + SourceTopLeft.X,
                D.Stride, S.Stride, SourceTopLeft, false};
  Rows.Backward = std::less<const TPixel*>()(Rows.From, Rows.To);
  TPixelWrites* const DestWrites = DestTarget.Writes();
  TRect Look{0, 0, std::int32_t(C.Area.Width()), std::int32_t(C.Area.Height())};
  bool Remembered = false;
  std::optional<TCopyMemo> Memo =
      RecallCopy(Rows, DestTarget, DestWrites, SourceTarget, SourceWrites, SourceStamp, Look, Remembered);
  const TRect Changed = CopyRows(Rows, Look, Remembered);
  if (!Changed.IsEmpty()) DestTarget.Damaged(Changed);
  if (Memo) {
    Memo->FromStamp = SourceWrites->Stamp();
    DestWrites->Remember(*Memo);
  }
}

// A scaled, mirrored or combining copy, pixel by pixel. It cannot be ordered to
// survive overlap, so an overlapping source is read from a copy of it.
static void CopyStretched(const TClippedCopy& C, const TPixelSurface& D, const TPixelSurface& S,
                          std::uint8_t Operation, bool PlainCopy, TPixel Pattern) {
  const TCopyAxis& AX = C.X;
  const TCopyAxis& AY = C.Y;
  const TRect SourceArea = S.Clip(AX.SourceStart, AY.SourceStart, AX.SourceStart + AX.SourceSize,
                                  AY.SourceStart + AY.SourceSize);
  TSourcePixels From{S.Row(SourceArea.Top) + SourceArea.Left, S.Stride, SourceArea.Left, SourceArea.Top};
  std::unique_ptr<TPixel[]> Copy;
  if (MemoryOverlaps(D, C.Area, S, SourceArea)) {
    const std::int64_t W = SourceArea.Width(), H = SourceArea.Height();
    try {
      Copy = std::make_unique_for_overwrite<TPixel[]>(std::size_t(W * H));
    } catch (const std::bad_alloc&) {
      throw EOutOfResources("Out of system resources: no memory for an overlapping copy");
    }
    for (std::int64_t Y = 0; Y < H; ++Y)
      std::memcpy(Copy.get() + Y * W, From.Row(SourceArea.Top + Y), std::size_t(W) * sizeof(TPixel));
    From.Base = Copy.get();
    From.Stride = W;
  }

  TNearestStep Y(AY, AY.First);
  for (std::int64_t I = AY.First; I < AY.Last; ++I, Y.Next()) {
    const TPixel* SourceRow = From.Row(AY.SourceCoordinate(Y.J));
    TPixel* DestRow = D.Row(std::int32_t(AY.DestStart + I));
    TNearestStep X(AX, AX.First);
    for (std::int64_t K = AX.First; K < AX.Last; ++K, X.Next()) {
      const TPixel Pixel = SourceRow[AX.SourceCoordinate(X.J) - From.OriginX];
      TPixel& To = DestRow[AX.DestStart + K];
      To = PlainCopy ? Pixel : RasterOperation(Operation, Pattern, Pixel, To);
    }
  }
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
  // The source's stamp before this copy asks for its surface, which touches it.
  TPixelWrites* const SourceWrites = Canvas->Target.Writes();
  const std::uint64_t SourceStamp = SourceWrites ? SourceWrites->Stamp() : 0;
  const TPixelSurface D = Target.RequireSurface();
  const TPixelSurface S = Canvas->Target.RequireSurface();
  const std::optional<TClippedCopy> C = ClipCopy(Dest, Source, D, S);
  if (!C) return;
  const std::uint8_t Operation = std::uint8_t(std::uint32_t(CopyMode) >> 16);
  const bool PlainCopy = Operation == std::uint8_t(std::uint32_t(cmSrcCopy) >> 16);
  if (PlainCopy && C->X.DestSize == C->X.SourceSize && C->Y.DestSize == C->Y.SourceSize && !C->X.Mirror &&
      !C->Y.Mirror) {
    CopyPlain(*C, D, S, Target, Canvas->Target, SourceWrites, SourceStamp);
    return;
  }
  CopyStretched(*C, D, S, Operation, PlainCopy, ColorToPixel(Brush.Color));
  Target.Damaged(C->Area);
}
