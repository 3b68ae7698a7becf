#pragma once
// A test program's form: one button that prints "click" on stdout per click,
// or, in the failing mode, raises an error from every click.

#include "toolkit/controls/Button.h"
#include "toolkit/controls/Form.h"

class TClickForm : public TForm {
 public:
  using TForm::TForm;

  TButton* Button1 = nullptr;
  void Button1Click(TObject* Sender);
  bool Failing = false;

 protected:
  void Publish(TPublisher& P) override;
};

// ClickForm.layout, built in by sky_add_layout (tests/x11/CMakeLists.txt).
template <>
const TLayoutResource* BuiltInLayout<TClickForm>();
