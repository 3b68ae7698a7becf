// The click test program: the real application loop on the X11 widget set.
// Each click prints "click" on stdout. With the argument "fail" every click
// then raises an error, and each error box shown prints "box".
#include <cstring>
#include <iostream>

#include "tests/support/ClickForm.h"
#include "toolkit/controls/Application.h"
#include "toolkit/widgetset/x11/X11WidgetSet.h"

namespace {
TClickForm* ClickForm = nullptr;
}

int main(int argc, char** argv) {
  try {
    Application->Initialize(CreateX11WidgetSet("Sky"));
    Application->CreateForm(ClickForm);
    if (argc > 1 && std::strcmp(argv[1], "fail") == 0) ClickForm->FailEveryClick();
    Application->Run();
  } catch (const Exception& E) {
    std::cerr << E.Message() << '\n';
    return 1;
  }
  return Application->ExitCode();
}
