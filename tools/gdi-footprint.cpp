// Prints the pixels the platform's own GDI paints for Ellipse(0, 0, W, H) into
// a 32-bit memory bitmap, for each line "W H" read from stdin, in the line
// format of the GDI reference footprints (see Footprint.h), so that the
// platform's footprints can be diffed against ellipse-footprint's. Windows only.

#include <windows.h>

#include <cstdint>

#include "Footprint.h"

namespace {

class TGdiPainter final : public TFootprintPainter {
 public:
  TGdiPainter()
      : Dc(CreateCompatibleDC(nullptr)),
        Brush(CreateSolidBrush(FootprintBrush)),
        Pen(CreatePen(PS_SOLID, 1, FootprintPen)) {}
  ~TGdiPainter() override {
    Release();
    if (Dc) DeleteDC(Dc);
    if (Brush) DeleteObject(Brush);
    if (Pen) DeleteObject(Pen);
  }
  TGdiPainter(const TGdiPainter&) = delete;
  TGdiPainter& operator=(const TGdiPainter&) = delete;

  bool PaintBand(bool Solid, std::int32_t Width, std::int32_t Height, std::int32_t Top,
                 std::int32_t Rows) override {
    if (!Dc || !Brush || !Pen || !Reserve(Width, Rows)) return false;
    std::uint32_t* P = Bits;
    for (std::int64_t I = 0, N = std::int64_t(Width) * Rows; I < N; ++I) *P++ = FootprintPixel(FootprintBackground);
    SelectObject(Dc, Solid ? static_cast<HGDIOBJ>(Pen) : GetStockObject(NULL_PEN));
    SelectObject(Dc, Brush);
    // The box shifted up, so that the band's first row is the bitmap's.
    const BOOL Painted = Ellipse(Dc, 0, -Top, Width, Height - Top);
    GdiFlush();  // the pixels are read directly next
    return Painted != 0;
  }
  const std::uint32_t* Row(std::int32_t Y) const override { return Bits + std::int64_t(Y) * BitmapWidth; }

 private:
  // A top-down 32-bit DIB section of exactly Width x Rows, selected into the DC.
  bool Reserve(std::int32_t Width, std::int32_t Rows) {
    if (Bitmap && Width == BitmapWidth && Rows == BitmapRows) return true;
    Release();
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = Width;
    Info.bmiHeader.biHeight = -Rows;  // negative: the first row is the top one
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Memory = nullptr;
    Bitmap = CreateDIBSection(Dc, &Info, DIB_RGB_COLORS, &Memory, nullptr, 0);
    if (!Bitmap || !Memory) {
      Release();
      return false;
    }
    Previous = SelectObject(Dc, Bitmap);
    Bits = static_cast<std::uint32_t*>(Memory);
    BitmapWidth = Width;
    BitmapRows = Rows;
    return true;
  }

  void Release() {
    if (!Bitmap) return;
    if (Previous) SelectObject(Dc, Previous);
    DeleteObject(Bitmap);
    Bitmap = nullptr;
    Previous = nullptr;
    Bits = nullptr;
  }

  HDC Dc;
  HBRUSH Brush;
  HPEN Pen;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Previous = nullptr;
  std::uint32_t* Bits = nullptr;
  std::int32_t BitmapWidth = 0;
  std::int32_t BitmapRows = 0;
};

}  // namespace

int main(int Argc, char** Argv) {
  TGdiPainter Painter;
  return RunFootprintTool("gdi-footprint", Argc, Argv, Painter);
}
