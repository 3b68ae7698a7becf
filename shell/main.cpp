// Program entry: the X11 widget set, the main window from its layout, the loop.
#include <cstdio>
#include <new>

#include "shell/AppIcon.h"
#include "shell/Form1.h"
#include "toolkit/controls/Application.h"
#include "toolkit/widgetset/x11/X11WidgetSet.h"

int main() {
  try {
    Application->Initialize(CreateX11WidgetSet());
    Application->SetIcon(AppIconImages());
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.Message().c_str());
    return 1;
  } catch (const std::bad_alloc&) {  // at start-up, or in the loop outside a handler
    TApplication::ExitOutOfMemory();
  }
  return Application->ExitCode();
}
