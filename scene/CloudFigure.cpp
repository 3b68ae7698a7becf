// The cloud: three overlapping puffs without outline.
#include "shell/Form1.h"

// Covers X to X + 150 and Y - 10 to Y + 50; CloudBand must contain those rows for the wipe to be
// complete.
void TForm1::DrawCloud(std::int32_t X, std::int32_t Y, TColor Colour) {
  TCanvas& Canvas = PaintBox1->Canvas();
  Canvas.Pen.Style = psClear;
  Canvas.Brush.Color = Colour;
  Canvas.Ellipse(X, Y, X + 80, Y + 40);
  Canvas.Ellipse(X + 30, Y + 10, X + 120, Y + 50);
  Canvas.Ellipse(X + 40, Y - 10, X + 150, Y + 35);
}
