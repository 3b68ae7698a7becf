#pragma once
// Which widget set a program starts on: a table of the widget sets it was
// built with, most wanted first, and the rule that picks one of them.

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "toolkit/widgetset/WidgetSet.h"

// Whether a widget set's window system can be reached from here, as the
// environment names it: Answers when it may be started (a widget set that can
// only tell by connecting says so whenever one is named), else Tried says what
// was looked for ("DISPLAY is not set").
struct TReach {
  bool Answers = false;
  std::string Tried;
};

struct TWidgetSetRow {
  const char* Name;  // as SKY_WIDGET_SET names it
  TReach (*Reach)();
  // Connects; one that cannot ends the process with one line and exit code 1.
  std::unique_ptr<TWidgetSet> (*Make)(const std::string& ApplicationClass);
};

struct TWidgetSetChoice {
  const TWidgetSetRow* Row = nullptr;  // null: Error says why none
  std::string Error;
};

// Forced (SKY_WIDGET_SET; null or empty: not set) names the row to start,
// whatever its reach; otherwise the first row that answers, asked in order and
// no further. An unknown name, or no row that answers, is an Error of one line.
TWidgetSetChoice ChooseWidgetSet(std::span<const TWidgetSetRow> Rows, const char* Forced);
