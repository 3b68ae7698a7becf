/*
 * Publishes the form's three component fields and two handlers by name, so that a layout can bind
 * them. Each handler updates Probe first and then runs the test's callback, if one is set.
 */
#include "TestForm.h"

#include "toolkit/controls/Application.h"

void TTestForm::Publish(TPublisher& P) {
  P.Field("Button1", Button1);
  P.Field("PaintBox1", PaintBox1);
  P.Field("Timer1", Timer1);
  P.Method("Button1Click", &TTestForm::Button1Click);
  P.Method("Timer1Timer", &TTestForm::Timer1Timer);
}

void TTestForm::Button1Click(TObject*) {
  ++Probe.Clicks;
  if (Application->ModalForm()) ++Probe.ClicksWhileModal;
  if (Probe.OnClick) Probe.OnClick(*this);
}

void TTestForm::Timer1Timer(TObject*) {
  ++Probe.Ticks;
  if (Application->ModalForm()) ++Probe.TicksWhileModal;
  Probe.TickTimes.push_back(Application->WidgetSet().Now());
  if (Probe.OnTick) Probe.OnTick(*this);
}
