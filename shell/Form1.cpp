// The main window's published names, for its layout resource Form1.layout.
#include "shell/Form1.h"

TForm1* Form1 = nullptr;

void TForm1::Publish(TPublisher& P) {
  P.Field("Button1", Button1);
  P.Field("PaintBox1", PaintBox1);
  P.Field("Timer1", Timer1);
  P.Method("Button1Click", &TForm1::Button1Click);
  P.Method("Timer1Timer", &TForm1::Timer1Timer);
}
