/*
 * Prints one line per click and per error box, flushing each so that a reader on a pipe sees it at
 * once.
 */
#include "ClickForm.h"

#include <cstdio>

#include "toolkit/base/Exceptions.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/ErrorBox.h"

void TClickForm::Publish(TPublisher& P) {
  P.Field("Button1", Button1);
  P.Method("Button1Click", &TClickForm::Button1Click);
}

void TClickForm::Button1Click(TObject*) {
  std::fputs("click\n", stdout);
  std::fflush(stdout);
  // Comes after the print, so a failing click is still reported.
  if (Failing) throw EOutOfResources("Button1 failed");
}

void TClickForm::FailEveryClick() {
  Failing = true;
  Application->OnErrorBox = [](TErrorBox&) {
    std::fputs("box\n", stdout);
    std::fflush(stdout);
  };
}
