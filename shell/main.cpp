// Program entry: the native widget set, the main window from its layout, the loop.
#include <cstdio>
#include <new>

#include "shell/AppIcon.h"
#include "shell/Form1.h"
#include "toolkit/base/ProgramName.h"
#include "toolkit/controls/Application.h"
#include "toolkit/widgetset/NativeWidgetSet.h"

// The program's class for the window system, which groups its windows by it.
static constexpr const char* ApplicationClass = "Sky";

int main() {
  try {
    Application->Initialize(CreateNativeWidgetSet(ApplicationClass));
    Application->SetIcon(AppIconImages());
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const Exception& E) {  // at start-up: the window could not be made
    std::fprintf(stderr, "%s: %s\n", ProgramName(), E.Message().c_str());
    return 1;
  } catch (const std::bad_alloc&) {  // at start-up, or in the loop outside a handler
    ExitOutOfMemory();
  }
  return Application->ExitCode();
}
