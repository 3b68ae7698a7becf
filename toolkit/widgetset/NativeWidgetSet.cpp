// The table of native widget sets. A new one is a row here (and a folder with
// its CMakeLists.txt, which defines SKY_WIDGET_SET_<NAME> for this file).
#include "toolkit/widgetset/NativeWidgetSet.h"

#include <cstdio>
#include <cstdlib>

#include "toolkit/base/ProgramName.h"
#ifdef SKY_WIDGET_SET_WAYLAND
#include "toolkit/widgetset/wayland/WaylandWidgetSet.h"
#endif
#ifdef SKY_WIDGET_SET_X11
#include "toolkit/widgetset/x11/X11WidgetSet.h"
#endif
#ifdef SKY_WIDGET_SET_WIN32
#include "toolkit/widgetset/win32/Win32WidgetSet.h"
#endif

namespace {

constexpr TWidgetSetRow Rows[] = {
#ifdef SKY_WIDGET_SET_WAYLAND
    {"wayland", WaylandReach, CreateWaylandWidgetSet},
#endif
#ifdef SKY_WIDGET_SET_X11
    {"x11", X11Reach, CreateX11WidgetSet},
#endif
#ifdef SKY_WIDGET_SET_WIN32
    {"win32", [] { return TReach{true, {}}; }, CreateWin32WidgetSet},
#endif
};

}  // namespace

std::span<const TWidgetSetRow> NativeWidgetSets() { return Rows; }

std::unique_ptr<TWidgetSet> CreateNativeWidgetSet(const std::string& ApplicationClass) {
  const TWidgetSetChoice Choice = ChooseWidgetSet(Rows, std::getenv("SKY_WIDGET_SET"));
  if (!Choice.Row) {
    std::fprintf(stderr, "%s: %s\n", ProgramName(), Choice.Error.c_str());
    std::exit(1);
  }
  return Choice.Row->Make(ApplicationClass);
}
