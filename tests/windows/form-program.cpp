// A form program on the Win32 widget set for the fault tests: the real
// application loop, a form and a button that prints "click" on stdout per click.
//   form-program             clicks only
//   form-program fail        every click then raises an error; each error box shown prints "box"
//   form-program no-class    the application's window class is taken before the widget set registers it
// Start-up errors are reported as the program's entry reports them.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "tests/support/ClickForm.h"
#include "toolkit/base/ProgramName.h"
#include "toolkit/controls/Application.h"
#include "toolkit/widgetset/win32/Win32WidgetSet.h"

namespace {

TClickForm* ClickForm = nullptr;
constexpr const char* ApplicationClass = "Sky";

}  // namespace

int main(int argc, char** argv) {
  const char* Mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(Mode, "no-class") == 0) {
    WNDCLASSEXW C{};
    C.cbSize = sizeof C;
    C.lpfnWndProc = DefWindowProcW;
    C.hInstance = GetModuleHandleW(nullptr);
    C.lpszClassName = L"Sky";
    if (!RegisterClassExW(&C)) return 3;
  }
  try {
    Application->Initialize(CreateWin32WidgetSet(ApplicationClass));
    Application->CreateForm(ClickForm);
    if (std::strcmp(Mode, "fail") == 0) ClickForm->FailEveryClick();
    Application->Run();
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s: %s\n", ProgramName(), E.Message().c_str());
    return 1;
  }
  return Application->ExitCode();
}
