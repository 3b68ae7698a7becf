// One animation step: wipe the previous cloud from the saved band, draw the
// cloud one pixel on, and wrap it round after it has left on the right.
#include "scene/SceneGeometry.h"
#include "shell/Form1.h"

void TForm1::Timer1Timer(TObject*) {
  BandRect = CloudBand(CloudY, PaintBox1->Width());
  PaintBox1->Canvas().CopyRect(BandRect, &BackgroundStore->Canvas(), BandRect);
  DrawCloud(CloudX, CloudY, clWhite);
  ++CloudX;
  if (CloudX > PaintBox1->Width()) CloudX = CloudRestartX;
}
