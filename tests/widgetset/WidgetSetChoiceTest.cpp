// The rule that picks the program's widget set, on a table of two made-up
// rows whose reach each case sets, as the native table is ordered: the one
// most wanted first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/widgetset/WidgetSetChoice.h"

namespace {

// One row of the table: what forces the choice, what each widget set answers, and the expected
// result. Chosen and Error exclude each other; the one that is null tells the loop which branch to
// check.
struct TCase {
  const char* Name;
  const char* Forced;
  TReach First, Second;
  const char* Chosen;  // null: the error
  const char* Error;
  int Asked;           // rows whose reach was asked, in order
};

// The reach functions take no arguments, so the running case and the log of calls pass through
// these globals. Current must point at a case before ChooseWidgetSet runs, as both functions
// dereference it.
const TCase* Current = nullptr;
std::vector<std::string> Asked;

TReach FirstReach() { Asked.push_back("wayland"); return Current->First; }
TReach SecondReach() { Asked.push_back("x11"); return Current->Second; }

// The last field stays null because the cases check only which row is picked.
const TWidgetSetRow Rows[] = {
    {"wayland", FirstReach, nullptr},
    {"x11", SecondReach, nullptr},
};

const TReach Answers{true, {}};
const TReach NoWayland{false, "WAYLAND_DISPLAY is not set"};
const TReach Refused{false, "the compositor \"wayland-1\" refused the connection"};
const TReach NoDisplay{false, "DISPLAY is not set"};

TEST(TWidgetSetChoiceTest, PicksTheForcedOrTheFirstThatAnswersAndSaysWhatWasTriedOtherwise) {
  // The last number shows how far the search goes: 1 when the first row answers, 2 when it falls
  // through to the second, 0 when a name is forced, known or not. An empty name counts as none, so
  // both rows are asked there. When nothing answers, the error joins the reasons in table order.
  const TCase Cases[] = {
      {"BothAnswerTheFirstWins", nullptr, Answers, Answers, "wayland", nullptr, 1},
      {"NoCompositorNamed", nullptr, NoWayland, Answers, "x11", nullptr, 2},
      {"ARefusingCompositorFallsBack", nullptr, Refused, Answers, "x11", nullptr, 2},
      {"AnEmptyNameIsNotForcing", "", Refused, Answers, "x11", nullptr, 2},
      {"ForcedOneIsTakenUnasked", "x11", Answers, NoDisplay, "x11", nullptr, 0},
      {"ForcedOneThatRefusesIsStillTaken", "wayland", Refused, Answers, "wayland", nullptr, 0},
      {"NothingAnswers", nullptr, Refused, NoDisplay, nullptr,
       "no window system to show the windows on: the compositor \"wayland-1\" refused the connection, and "
       "DISPLAY is not set", 2},
      {"UnknownName", "gtk", Answers, Answers, nullptr,
       "SKY_WIDGET_SET names no widget set of this build: \"gtk\" (it has wayland, x11)", 0},
      {"UnknownNameIsShownOnOneLine", "x\n11", Answers, Answers, nullptr,
       "SKY_WIDGET_SET names no widget set of this build: \"x?11\" (it has wayland, x11)", 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Current = &C;
    // The log outlives a case, so without this the count would include the calls of earlier cases.
    Asked.clear();
    const TWidgetSetChoice Choice = ChooseWidgetSet(Rows, C.Forced);
    if (C.Chosen) {
      // An assertion rather than an expectation, because the next line dereferences the row; a
      // null one ends the whole test here, with the error printed.
      ASSERT_NE(Choice.Row, nullptr) << Choice.Error;
      EXPECT_STREQ(Choice.Row->Name, C.Chosen);
    } else {
      EXPECT_EQ(Choice.Row, nullptr);
      EXPECT_EQ(Choice.Error, C.Error);
    }
    EXPECT_EQ(int(Asked.size()), C.Asked) << "asked more rows than needed";
  }
}

}  // namespace
