// Windows' own widget set as the program's.
#include "Win32WidgetSet.h"
#include "toolkit/widgetset/NativeWidgetSet.h"

std::unique_ptr<TWidgetSet> CreateNativeWidgetSet(const std::string& ApplicationClass) {
  return CreateWin32WidgetSet(ApplicationClass);
}
