// The message loop, dispatching, the modal loop and the error box's outcome.
#include "Application.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "ErrorBox.h"
#include "Timer.h"
#include "toolkit/base/OutOfMemory.h"
#include "toolkit/base/ProgramName.h"
#include "toolkit/base/StandardDescriptors.h"
#include "toolkit/graphics/FontEngine.h"

static TApplication TheApplication;
TApplication* const Application = &TheApplication;

TApplication::TApplication() { OpenStandardDescriptors(); }

TApplication::~TApplication() { Finalize(); }

void TApplication::Initialize(std::unique_ptr<TWidgetSet> WidgetSet) {
  if (!WidgetSet) throw EInvalidOperation("Application->Initialize needs a widget set");
  Finalize();
  Set = std::move(WidgetSet);
  SetGraphicsPlatform(Set.get());
  Set->SetTimerRunner(this);
  IsTerminated = false;
  Exit = 0;
}

void TApplication::Finalize() {
  DestroyForms();
  if (!Set) return;
  // Only our own widget set is taken out: another may have been installed since.
  TGraphicsPlatform* Current = SetGraphicsPlatform(nullptr);
  if (Current != Set.get()) SetGraphicsPlatform(Current);
  Set.reset();
}

TWidgetSet& TApplication::WidgetSet() {
  if (!Set) throw EInvalidOperation("The application has no widget set: call Application->Initialize first");
  return *Set;
}

void TApplication::DestroyForms() {
  DestroyComponents();
  Main = nullptr;
}

void TApplication::RemoveForm(TForm& Form) {
  std::erase(Forms, &Form);
  if (Main == &Form) Main = nullptr;
  if (Modal == &Form) Modal = nullptr;
}

void TApplication::LoadForm(TForm& Form, const TLayoutResource* Layout) {
  if (!Layout)
    throw EInvalidOperation("No layout resource for the form class " + Form.ClassName() +
                            " (build one in with sky_add_layout)");
  TLayoutReader::Read(Form, *Layout);
}

void TApplication::ShowMainForm() {
  if (!Main) throw EInvalidOperation("The application has no main form: call Application->CreateForm first");
  Main->Show();
}

void TApplication::Run() {
  ShowMainForm();
  while (!IsTerminated) Step(NextDeadline());
  DestroyForms();
}

void TApplication::Step(std::optional<TMonoTime> Deadline) {
  if (IsTerminated) return;
  WidgetSet().WaitEvents(Deadline);
  RunDueTimers();
  PresentAll();
  RestFontFaces();  // what drew text lets go of the font engine until text needs new glyphs
}

void TApplication::ProcessMessages() { Step(WidgetSet().Now()); }

std::optional<TMonoTime> TApplication::NextDeadline() const {
  if (Modal) return std::nullopt;  // timers pause while a modal form runs
  return Queue.NextDeadline();
}

void TApplication::RunDueTimers() {
  if (Modal || IsTerminated) return;
  const TMonoTime Now = WidgetSet().Now();
  Queue.BeginTurn();
  while (!Modal && !IsTerminated) {
    TTimer* Due = Queue.TakeDue(Now);
    if (!Due) return;
    Dispatch([Due] { Due->Tick(); });
  }
}

void TApplication::PresentAll() {
  for (TForm* F : Forms) F->PresentDamage();
}

void TApplication::EndDispatch() {
  ++Serial;
  PresentAll();
}

void TApplication::Dispatch(const std::function<void()>& Handler) {
  try {
    try {
      Handler();
    } catch (const Exception& E) {
      EndDispatch();  // what the handler drew shows, and its contexts go, before the box's own loop
      ShowException(E);
    } catch (const std::bad_alloc&) {
      EndDispatch();
      ShowException(EOutOfMemory());
    }
  } catch (const std::bad_alloc&) {
    ExitOutOfMemory();  // the box itself could not be made or run
  }
  EndDispatch();
}

void TApplication::ShowException(const Exception& E) {
  if (ShowingError || IsTerminated) {
    // Never a second box over the first, nor one nobody could answer: the
    // error goes to stderr instead, and memory that ran out with no box to say
    // so ends the process, as it does outside a handler.
    if (dynamic_cast<const EOutOfMemory*>(&E)) ExitOutOfMemory();
    std::fprintf(stderr, "%s: %s\n", ProgramName(), E.Message().c_str());
    return;
  }
  struct TShowing {
    bool& Flag;
    ~TShowing() { Flag = false; }
  } Showing{ShowingError};
  ShowingError = true;

  TErrorBox Box(ProgramName(), E.Message());
  Box.SetPopupParent(Main);
  Box.OnShow = [this, &Box](TObject*) {
    if (OnErrorBox) OnErrorBox(Box);
  };
  if (Box.ShowModal() == mrCancel) {
    Exit = 1;  // a program ended after an unhandled error does not report success
    Terminate();
  }
}

TModalResult TApplication::RunModal(TForm& Form) {
  const TModalResult Result = RunModalLoop(Form);
  CloseLostForms();
  return Result;
}

TModalResult TApplication::RunModalLoop(TForm& Form) {
  struct TModalScope {
    TApplication& App;
    TForm& Form;
    TForm* Previous;
    ~TModalScope() {
      App.Modal = Previous;
      Form.Hide();
    }
  } Scope{*this, Form, Modal};
  for (TForm* F : Forms)
    if (F != &Form) F->CancelMode();
  Modal = &Form;
  Form.SetModalResult(mrNone);
  Form.Show();
  while (Form.ModalResult() == mrNone && !IsTerminated) Step(NextDeadline());
  return Form.ModalResult();
}

void TApplication::CloseLostForms() {
  for (std::size_t I = 0; I < Forms.size(); ++I)  // by index: closing may add forms
    if (Forms[I]->WindowLost() && AcceptsInput(*Forms[I])) Forms[I]->Close();
}
