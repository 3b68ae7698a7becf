// Drives canvas operations with arbitrary int32 coordinates and bitmap sizes
// over two bitmaps; any crash, overflow or out-of-bounds access is a finding,
// and so is a refused size that is not reported as such or changes the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/base/Exceptions.h"
#include "toolkit/graphics/FontSource.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GraphicsPlatform.h"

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

// Text finds its fonts as it does in the program on this platform.
class TFontconfigPlatform final : public TGraphicsPlatform {
 public:
  TFontSource* Fonts() override { return &SystemFontSource(); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static TFontconfigPlatform Platform;
  SetGraphicsPlatform(&Platform);
  return 0;
}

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
      switch ((Op >> 1) % 10) {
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
          const std::int32_t OldW = Image.Width(), OldH = Image.Height();
          const bool Allowed = W >= 0 && H >= 0 && std::int64_t(W) * H <= TBitmap::MaxPixels;
          try {
            Image.SetSize(W, H);
          } catch (const EInvalidOperation& E) {
            // A refusal names the size and leaves the image as it was.
            if (Allowed || Image.Width() != OldW || Image.Height() != OldH ||
                E.Message().find(std::to_string(W) + " x " + std::to_string(H)) == std::string::npos)
              std::abort();
            break;
          }
          if (!Allowed || Image.Width() != W || Image.Height() != H) std::abort();
          break;
        }
        case 7:
          Canvas.Pen.Style = (In.Byte() & 1) ? psClear : psSolid;
          Canvas.Pen.Width = std::int32_t(In.Byte() % 5);
          Canvas.Brush.Style = (In.Byte() & 1) ? bsClear : bsSolid;
          if (In.Byte() & 1) Canvas.CopyMode = In.Int();
          break;
        case 8: Canvas.Pen.Color = TColor(In.Int()) & 0xFFFFFF; Canvas.Brush.Color = TColor(In.Int()) & 0xFFFFFF; break;
        case 9: {
          const std::int32_t X = In.Int(), Y = In.Int();
          Canvas.Font.Size = std::int32_t(In.Byte()) - 20;  // zero and negative sizes too
          std::string Text;
          for (std::uint8_t N = In.Byte() % 8; N > 0; --N) Text += char(In.Byte());
          Canvas.TextAt(X, Y, Text);
          break;
        }
      }
    } catch (const Exception&) {
      // Refused sizes are reported this way; the image must stay usable.
    }
  }
  return 0;
}
