// Drives canvas operations with arbitrary int32 coordinates and bitmap sizes
// over two bitmaps; any crash, overflow or out-of-bounds access is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Exceptions.h"

namespace {

class TReader {
 public:
  TReader(const std::uint8_t* Data, std::size_t Size) : Data(Data), Size(Size) {}
  bool Empty() const { return Pos >= Size; }
  std::uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
  std::int32_t Int() {
    std::uint32_t V = 0;
    for (int I = 0; I < 4; ++I) V = (V << 8) | Byte();
    return std::int32_t(V);
  }
  TRect Rect() {
    const std::int32_t L = Int(), T = Int(), R = Int(), B = Int();
    return {L, T, R, B};
  }

 private:
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t Pos = 0;
};

// Keeps most sizes small enough to be drawn on, yet reaches the limit and beyond.
std::int32_t SizeFrom(TReader& In) {
  const std::uint8_t Kind = In.Byte();
  return Kind < 200 ? std::int32_t(Kind) : In.Int();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TReader In(Data, Size);
  TBitmap Images[2];
  Images[0].SetSize(64, 48);
  Images[1].SetSize(17, 9);
  for (int Step = 0; Step < 64 && !In.Empty(); ++Step) {
    const std::uint8_t Op = In.Byte();
    TBitmap& Image = Images[Op & 1];
    TCanvas& Canvas = Image.Canvas();
    try {
      switch ((Op >> 1) % 9) {
        case 0: Canvas.Rectangle(In.Rect()); break;
        case 1: Canvas.Ellipse(In.Rect()); break;
        case 2: {
          const TRect Dest = In.Rect(), Source = In.Rect();
          Canvas.CopyRect(Dest, &Images[(Op >> 5) & 1].Canvas(), Source);
          break;
        }
        case 3: Canvas.FillRect(In.Rect()); break;
        case 4: Canvas.DrawFocusRect(In.Rect()); break;
        case 5: {
          const std::int32_t X = In.Int(), Y = In.Int();
          Canvas.MoveTo(X, Y);
          Canvas.LineTo(In.Int(), In.Int());
          break;
        }
        case 6: {
          const std::int32_t W = SizeFrom(In), H = SizeFrom(In);
          Image.SetSize(W, H);
          break;
        }
        case 7:
          Canvas.Pen.Style = (In.Byte() & 1) ? psClear : psSolid;
          Canvas.Pen.Width = std::int32_t(In.Byte() % 5);
          Canvas.Brush.Style = (In.Byte() & 1) ? bsClear : bsSolid;
          break;
        case 8: Canvas.Pen.Color = TColor(In.Int()) & 0xFFFFFF; Canvas.Brush.Color = TColor(In.Int()) & 0xFFFFFF; break;
      }
    } catch (const Exception&) {
      // Refused sizes are reported this way; the image must stay usable.
    }
  }
  return 0;
}
