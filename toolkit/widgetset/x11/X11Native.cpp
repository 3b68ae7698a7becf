// X11 as the program's widget set.
#include "X11WidgetSet.h"
#include "toolkit/widgetset/NativeWidgetSet.h"

std::unique_ptr<TWidgetSet> CreateNativeWidgetSet(const std::string& ApplicationClass) {
  return CreateX11WidgetSet(ApplicationClass);
}
