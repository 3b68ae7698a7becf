/*
 * Publishes the form's members by name, and counts clicks before calling the test's handler.
 */
#include "ImageForm.h"

void TImageForm::Publish(TPublisher& P) {
  P.Field("Button1", Button1);
  P.Field("PaintBox1", PaintBox1);
  P.Method("Button1Click", &TImageForm::Button1Click);
}

void TImageForm::Button1Click(TObject*) {
  ++Clicks;
  if (OnClick) OnClick(*this);
}
