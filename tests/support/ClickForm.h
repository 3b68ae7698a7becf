#pragma once
// A test program's form: one button that prints "click" on stdout per click,
// or, once FailEveryClick is called, also raises an error from every click.

#include "toolkit/controls/Button.h"
#include "toolkit/controls/Form.h"

class TClickForm : public TForm {
 public:
  using TForm::TForm;

  TButton* Button1 = nullptr;
  void Button1Click(TObject* Sender);
  // From now on every click raises an error, and each error box the
  // application shows prints "box" on stdout.
  void FailEveryClick();

 protected:
  void Publish(TPublisher& P) override;

 private:
  bool Failing = false;
};

// ClickForm.layout, built in by sky_add_layout (tests/support/CMakeLists.txt).
template <>
const TLayoutResource* BuiltInLayout<TClickForm>();
