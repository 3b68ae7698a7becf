/*
 * Picks the row of the widget set table that a program starts on, either by the forced name or by
 * asking each row's Reach in order, and explains a failure in the returned Error.
 */
#include "toolkit/widgetset/WidgetSetChoice.h"

#include <cstring>

namespace {

// A name from the environment as one printable line: control characters become '?'.
std::string Printable(const char* Text) {
  std::string Out(Text);
  for (char& C : Out)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) C = '?';
  return Out;
}

}  // namespace

TWidgetSetChoice ChooseWidgetSet(std::span<const TWidgetSetRow> Rows, const char* Forced) {
  TWidgetSetChoice Choice;
  if (Forced && *Forced) {
    std::string Known;
    for (const TWidgetSetRow& Row : Rows) {
      if (std::strcmp(Row.Name, Forced) == 0) {
        Choice.Row = &Row;
        return Choice;
      }
      // Collected while searching, so that a name matching no row can be answered with the full
      // list.
      Known += std::string(Known.empty() ? "" : ", ") + Row.Name;
    }
    Choice.Error = "SKY_WIDGET_SET names no widget set of this build: \"" + Printable(Forced) +
                   "\" (it has " + Known + ")";
    return Choice;
  }
  std::string Tried;
  for (const TWidgetSetRow& Row : Rows) {
    TReach Reach = Row.Reach();
    if (Reach.Answers) {
      Choice.Row = &Row;
      return Choice;
    }
    // The reason is kept for the error, which is needed only if no later row answers.
    Tried += (Tried.empty() ? "" : ", and ") + Reach.Tried;
  }
  Choice.Error = "no window system to show the windows on: " + Tried;
  return Choice;
}
