#pragma once
// A small form for the bad-size tests: a paint box, an off-screen image the
// form owns, and a button whose handler the test chooses.

#include <functional>
#include <memory>

#include "toolkit/controls/Button.h"
#include "toolkit/controls/Form.h"
#include "toolkit/controls/PaintBox.h"
#include "toolkit/graphics/Bitmap.h"

class TImageForm : public TForm {
 public:
  using TForm::TForm;

  TButton* Button1 = nullptr;
  TPaintBox* PaintBox1 = nullptr;
  std::unique_ptr<TBitmap> Image = std::make_unique<TBitmap>();
  std::function<void(TImageForm&)> OnClick;
  int Clicks = 0;

  void Button1Click(TObject* Sender);

 protected:
  void Publish(TPublisher& P) override;
};

// ImageForm.layout, built in by sky_add_layout (tests/faults/CMakeLists.txt).
template <>
const TLayoutResource* BuiltInLayout<TImageForm>();
