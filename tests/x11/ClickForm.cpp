// The click test program: the real application loop on the X11 widget set.
#include "ClickForm.h"

#include <cstdio>
#include <iostream>

#include "toolkit/controls/Application.h"
#include "toolkit/widgetset/x11/X11WidgetSet.h"

void TClickForm::Publish(TPublisher& P) {
  P.Field("Button1", Button1);
  P.Method("Button1Click", &TClickForm::Button1Click);
}

void TClickForm::Button1Click(TObject*) {
  std::fputs("click\n", stdout);
  std::fflush(stdout);
}

namespace {
TClickForm* ClickForm = nullptr;
}

int main() {
  try {
    Application->Initialize(CreateX11WidgetSet());
    Application->CreateForm(ClickForm);
    Application->Run();
  } catch (const Exception& E) {
    std::cerr << E.Message() << '\n';
    return 1;
  }
  return Application->ExitCode();
}
