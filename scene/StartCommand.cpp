// The button's command: paint the scene, save the band the cloud travels
// through, and start the animation.
#include "scene/SceneGeometry.h"
#include "shell/Form1.h"

void TForm1::Button1Click(TObject*) {
  CloudX = 0;
  CloudY = CloudStartY;
  Timer1->SetInterval(TickInterval);

  // Sky and sun take whatever pen the canvas holds: the default black pen on the
  // first press, the clouds' clear pen ever after.
  TCanvas& Canvas = PaintBox1->Canvas();
  Canvas.Brush.Color = clBlue;
  Canvas.Rectangle(0, 0, PaintBox1->Width(), PaintBox1->Height());
  Canvas.Brush.Color = clYellow;
  Canvas.Ellipse(50, 50, 150, 150);
  DrawCloud(200, 100, clWhite);
  DrawCloud(400, 10, clWhite);

  BackgroundStore = std::make_unique<TBitmap>();  // releases the store it replaces
  BackgroundStore->SetWidth(PaintBox1->Width());
  BackgroundStore->SetHeight(StoreHeight);
  BandRect = CloudBand(CloudY, PaintBox1->Width());
  // Same coordinates on both surfaces: band rows past the store's bottom are not saved.
  BackgroundStore->Canvas().CopyRect(BandRect, &Canvas, BandRect);

  Timer1->SetEnabled(true);
}
