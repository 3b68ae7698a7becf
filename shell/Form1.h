#pragma once
// The main window: a paint box for the sky scene, the button that starts it,
// and the timer that drives the drifting cloud.

#include <cstdint>
#include <memory>

#include "toolkit/controls/Button.h"
#include "toolkit/controls/Form.h"
#include "toolkit/controls/PaintBox.h"
#include "toolkit/controls/Timer.h"
#include "toolkit/graphics/Bitmap.h"

class TForm1 : public TForm {
 public:
  using TForm::TForm;

  TButton* Button1 = nullptr;
  TPaintBox* PaintBox1 = nullptr;
  TTimer* Timer1 = nullptr;

  std::int32_t CloudX = 0;
  std::int32_t CloudY = 0;
  TRect BandRect;
  std::unique_ptr<TBitmap> BackgroundStore;

  void DrawCloud(std::int32_t X, std::int32_t Y, TColor Colour);
  void Button1Click(TObject* Sender);
  void Timer1Timer(TObject* Sender);

 protected:
  void Publish(TPublisher& P) override;
};

// Form1.layout, built in by sky_add_layout (shell/CMakeLists.txt).
template <>
const TLayoutResource* BuiltInLayout<TForm1>();

extern TForm1* Form1;
