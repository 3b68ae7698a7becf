#pragma once
// A form shaped like the program's main window, with handlers whose behaviour
// each test chooses, and a probe that outlives the form.

#include <functional>
#include <vector>

#include "toolkit/controls/Button.h"
#include "toolkit/controls/Form.h"
#include "toolkit/controls/PaintBox.h"
#include "toolkit/controls/Timer.h"

class TTestForm;

struct TTestProbe {
  int Clicks = 0;
  int Ticks = 0;
  int TicksWhileModal = 0;
  int ClicksWhileModal = 0;
  bool Destroyed = false;
  std::vector<TMonoTime> TickTimes;  // the clock's reading at each tick
  std::function<void(TTestForm&)> OnClick;
  std::function<void(TTestForm&)> OnTick;
};
// Reset by each test's fixture.
inline TTestProbe Probe;

class TTestForm : public TForm {
 public:
  using TForm::TForm;
  ~TTestForm() override { Probe.Destroyed = true; }

  TButton* Button1 = nullptr;
  TPaintBox* PaintBox1 = nullptr;
  TTimer* Timer1 = nullptr;

  void Button1Click(TObject* Sender);
  void Timer1Timer(TObject* Sender);

 protected:
  void Publish(TPublisher& P) override;
};

// TestForm.layout, built in by sky_add_layout (tests/controls/CMakeLists.txt).
template <>
const TLayoutResource* BuiltInLayout<TTestForm>();
