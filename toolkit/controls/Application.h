#pragma once
// The application object: owns the widget set, the forms made by CreateForm
// and the timer queue, and runs the message loop on the one GUI thread.
//
// Program entry:
//   int main() {
//     try {
//       Application->Initialize(CreateNativeWidgetSet("MyClass"));
//       Application->CreateForm(Form1);
//       Application->Run();
//     } catch (const Exception& E) {  // a start-up error, e.g. a bad layout
//       std::fprintf(stderr, "%s\n", E.Message().c_str());
//       return 1;
//     } catch (const std::bad_alloc&) {  // at start-up or in the loop outside a handler
//       ExitOutOfMemory();
//     }
//     return Application->ExitCode();
//   }

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Component.h"
#include "Form.h"
#include "LayoutReader.h"
#include "LayoutResource.h"
#include "TimerQueue.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/base/OutOfMemory.h"
#include "toolkit/widgetset/WidgetSet.h"

class TErrorBox;

class TApplication : public TComponent, public TTimerRunner {
 public:
  // Made before main runs; first of all it opens the standard input, output
  // and error the program was started without (StandardDescriptors.h), so that
  // no file or connection opened later takes their place.
  TApplication();
  ~TApplication() override;

  // Installs the widget set every window and timer uses. Starts afresh: forms
  // left from an earlier run are destroyed, and the terminated state and exit
  // code are reset.
  void Initialize(std::unique_ptr<TWidgetSet> WidgetSet);
  // Destroys the forms and releases the widget set.
  void Finalize();

  // Constructs a T owned by the application, reads T's built-in layout into
  // it and stores it in Reference; the first form made is the main form. A
  // layout error throws ELayoutError naming the resource, the line and the
  // name; on any error no form is left behind.
  template <class T>
  void CreateForm(T*& Reference) {
    CreateFormWith(Reference, BuiltInLayout<T>());
  }
  // The same with the given layout instead of the registered one.
  template <class T>
  void CreateForm(T*& Reference, const TLayoutResource& Layout) {
    CreateFormWith(Reference, &Layout);
  }

  // Shows the main form and dispatches events and timer ticks until the main
  // form is closed or Terminate is called; then destroys the forms.
  void Run();
  // The parts of Run for a caller that drives the loop itself (tests, tools):
  // show the main form, and take one turn of the loop: deliver the pending
  // events (waiting for one until Deadline if there are none; no deadline: until
  // one arrives), run the due timers, present. Step does nothing once terminated.
  void ShowMainForm();
  void Step(std::optional<TMonoTime> Deadline);
  // One turn that does not wait.
  void ProcessMessages();
  // The deadline Run waits for: the next timer's, none while a modal form runs.
  std::optional<TMonoTime> NextDeadline() const override;
  // Runs the due timers; the loop does so each turn, and a widget set in a
  // loop of its platform's may call it in between (WidgetSet.h).
  void RunDueTimers() override;

  // Ends the loop after the current dispatch.
  void Terminate() { IsTerminated = true; }
  bool Terminated() const { return IsTerminated; }
  // 0, or 1 once Cancel in the error box has ended the program.
  int ExitCode() const { return Exit; }
  // Destroys the forms made by CreateForm, newest first.
  void DestroyForms();

  TForm* MainForm() const { return Main; }
  TForm* ModalForm() const { return Modal; }
  // While a modal form runs, only it takes input.
  bool AcceptsInput(const TForm& Form) const { return !Modal || Modal == &Form; }
  int FormCount() const { return int(Forms.size()); }

  // Throws EInvalidOperation before Initialize.
  TWidgetSet& WidgetSet();
  TTimerQueue& Timers() { return Queue; }
  // Counts the dispatches; drawing contexts last one dispatch.
  std::uint64_t DispatchSerial() const { return Serial; }

  // Runs one event or tick handler: an Exception it raises ends it and is shown
  // in the error box, and so does memory running out (std::bad_alloc, shown as
  // EOutOfMemory); then everything drawn is presented. Memory running out while
  // the box is made or runs ends the process as ExitOutOfMemory does. Outside
  // Dispatch (start-up, the loop's own work such as a window's new framebuffer
  // on a resize) std::bad_alloc goes on to the caller of CreateForm, Run or Step.
  void Dispatch(const std::function<void()>& Handler);
  // Shows the modal error box for E (one at a time). OK goes on; Cancel
  // terminates the application with exit code 1. Where no box can be shown
  // (one is up already, or the loop has ended) E goes to stderr instead, and an
  // EOutOfMemory ends the process as ExitOutOfMemory does.
  void ShowException(const Exception& E);
  // Runs Form's modal loop until it has a modal result; no timer ticks
  // meanwhile. Then the forms whose windows were lost meanwhile close.
  TModalResult RunModal(TForm& Form);
  // Called when the error box is up, before its loop runs: a test can read it
  // and post its answer.
  std::function<void(TErrorBox& Box)> OnErrorBox;

  // The window icon's images; must outlive the windows.
  void SetIcon(std::vector<TIconImage> Images) { IconImages = std::move(Images); }
  const std::vector<TIconImage>& Icon() const { return IconImages; }

 private:
  friend class TForm;
  void AddForm(TForm& Form) { Forms.push_back(&Form); }
  void RemoveForm(TForm& Form);
  void PresentAll();
  void EndDispatch();
  TModalResult RunModalLoop(TForm& Form);
  void CloseLostForms();
  // Reads Layout into Form; a form class without a layout is a start-up error.
  void LoadForm(TForm& Form, const TLayoutResource* Layout);

  template <class T>
  void CreateFormWith(T*& Reference, const TLayoutResource* Layout) {
    static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
    static_assert(std::is_constructible_v<T, TComponent*>, "a form is constructed with its owner");
    std::unique_ptr<T> Form(new T(this));
    LoadForm(*Form, Layout);
    if (!Main) Main = Form.get();
    Reference = Form.release();
  }

  std::unique_ptr<TWidgetSet> Set;
  TTimerQueue Queue;
  std::vector<TForm*> Forms;  // every live form, also those not made by CreateForm
  TForm* Main = nullptr;
  TForm* Modal = nullptr;
  bool IsTerminated = false;
  bool ShowingError = false;
  int Exit = 0;
  std::uint64_t Serial = 1;
  std::vector<TIconImage> IconImages;
};

// The one application object.
extern TApplication* const Application;
