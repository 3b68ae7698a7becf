// The click test program: the real application loop on the X11 widget set.
// With "fail" every click raises an error, which opens the error box.
#include "ClickForm.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "toolkit/controls/Application.h"
#include "toolkit/widgetset/x11/X11WidgetSet.h"

void TClickForm::Publish(TPublisher& P) {
  P.Field("Button1", Button1);
  P.Method("Button1Click", &TClickForm::Button1Click);
}

namespace {
TClickForm* ClickForm = nullptr;
bool ClicksFail = false;
}  // namespace

void TClickForm::Button1Click(TObject*) {
  std::fputs("click\n", stdout);
  std::fflush(stdout);
  if (ClicksFail) throw Exception("The click failed");
}

int main(int argc, char** argv) {
  ClicksFail = argc > 1 && std::string(argv[1]) == "fail";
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
