// Prints the pixels our canvas's Ellipse(0, 0, W, H) paints, for each line "W H"
// read from stdin, in the line format of the GDI reference footprints (see
// Footprint.h for the format, the limits and the exit codes).

#include <cstdint>
#include <vector>

#include "Footprint.h"
#include "toolkit/graphics/Canvas.h"

namespace {

// A band of rows over a pixel vector.
class TBandTarget final : public TCanvasTarget {
 public:
  void Resize(std::int32_t Width, std::int32_t Height) {
    Pixels.assign(std::size_t(Width) * std::size_t(Height), ColorToPixel(FootprintBackground));
    Surface = {Pixels.data(), Width, Height, Width};
  }
  const TPixelSurface& RequireSurface() override { return Surface; }
  void Damaged(const TRect&) override {}
  TPixelSurface Surface;

 private:
  std::vector<TPixel> Pixels;
};

class TCanvasPainter final : public TFootprintPainter {
 public:
  bool PaintBand(bool Solid, std::int32_t Width, std::int32_t Height, std::int32_t Top,
                 std::int32_t Rows) override {
    Target.Resize(Width, Rows);
    TCanvas Canvas(Target);
    Canvas.Pen.Style = Solid ? psSolid : psClear;
    Canvas.Pen.Color = FootprintPen;
    Canvas.Pen.Width = 1;
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = FootprintBrush;
    // The box shifted up, so that the band's first row is the surface's.
    Canvas.Ellipse(0, -Top, Width, Height - Top);
    return true;
  }
  const std::uint32_t* Row(std::int32_t Y) const override { return Target.Surface.Row(Y); }

 private:
  TBandTarget Target;
};

}  // namespace

int main(int Argc, char** Argv) {
  TCanvasPainter Painter;
  return RunFootprintTool("ellipse-footprint", Argc, Argv, Painter);
}
