// The click test program: the real application loop on the X11 widget set.
// Each click prints "click" on stdout. With the argument "fail" every click
// then raises an error, and each error box shown prints "box".
#include "ClickForm.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "toolkit/controls/Application.h"
#include "toolkit/controls/ErrorBox.h"
#include "toolkit/widgetset/x11/X11WidgetSet.h"

void TClickForm::Publish(TPublisher& P) {
  P.Field("Button1", Button1);
  P.Method("Button1Click", &TClickForm::Button1Click);
}

void TClickForm::Button1Click(TObject*) {
  std::fputs("click\n", stdout);
  std::fflush(stdout);
  if (Failing) throw EOutOfResources("Button1 failed");
}

namespace {
TClickForm* ClickForm = nullptr;
}

int main(int argc, char** argv) {
  try {
    Application->Initialize(CreateX11WidgetSet("Sky"));
    Application->CreateForm(ClickForm);
    if (argc > 1 && std::strcmp(argv[1], "fail") == 0) {
      ClickForm->Failing = true;
      Application->OnErrorBox = [](TErrorBox&) {
        std::fputs("box\n", stdout);
        std::fflush(stdout);
      };
    }
    Application->Run();
  } catch (const Exception& E) {
    std::cerr << E.Message() << '\n';
    return 1;
  }
  return Application->ExitCode();
}
