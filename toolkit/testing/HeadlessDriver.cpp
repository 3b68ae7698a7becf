// Injecting input and moving the virtual clock through the application's loop.
#include "HeadlessDriver.h"

#include <limits>
#include <memory>
#include <stdexcept>

// The reference is taken before ownership moves into Application, which destroys the widget set in
// Finalize.
static THeadlessWidgetSet& InstallHeadless() {
  auto Set = std::make_unique<THeadlessWidgetSet>();
  THeadlessWidgetSet& Headless = *Set;
  Application->Initialize(std::move(Set));
  return Headless;
}

THeadlessDriver::THeadlessDriver() : Headless(InstallHeadless()) {
  Headless.OnIdle = [] {
    if (TForm* Modal = Application->ModalForm())
      throw std::logic_error("headless: the modal form '" + Modal->Name() +
                             "' waits for an answer and none was posted (answer it from OnErrorBox)");
    throw std::logic_error("headless: the message loop would wait forever: no event queued and no timer armed");
  };
}

THeadlessDriver::~THeadlessDriver() {
  // Cleared first, so that a handler holding references to a test's locals cannot be called while
  // Finalize destroys the forms.
  Application->OnErrorBox = nullptr;
  Application->Finalize();
}

THeadlessWindow& THeadlessDriver::Window(const TForm& Form) {
  if (!Form.Window()) throw std::logic_error("form '" + Form.Name() + "' has no window yet: show it first");
  return Headless.Window(*Form.Window());
}

void THeadlessDriver::ShowMainForm() {
  Application->ShowMainForm();
  ProcessMessages();
}

void THeadlessDriver::ProcessMessages() {
  do Application->Step(Headless.Now());
  while (Headless.HasPendingEvents() && !Application->Terminated());
}

void THeadlessDriver::Advance(std::chrono::milliseconds Duration) {
  const TMonoTime By = Duration;
  // Compared by subtraction because Now() + By could overflow; a duration too long for the clock
  // stops at its maximum.
  const TMonoTime Target = By > TMonoTime::max() - Headless.Now() ? TMonoTime::max() : Headless.Now() + By;
  ProcessMessages();
  // The deadline is read afresh on each pass, since a tick may arm or stop timers. With one timer
  // due every 100 ms from now, Advance(300 ms) steps at 100, 200 and 300: a deadline equal to
  // Target still runs.
  while (!Application->Terminated()) {
    const std::optional<TMonoTime> Next = Application->NextDeadline();
    if (!Next || *Next > Target) break;
    Application->Step(*Next);  // nothing is queued, so the clock moves to Next
    ProcessMessages();
  }
  // Covers the stretch after the last deadline, or the whole Duration when no timer was due.
  Headless.AdvanceClockTo(Target);
  ProcessMessages();
}

static std::int32_t Centre(std::int32_t Start, std::int32_t Extent) {
  // Summed in 64 bits, as Start + Extent / 2 may pass int32; the result is cut to its maximum.
  // Start 10 and Extent 25 give 22.
  return std::int32_t(std::min<std::int64_t>(std::int64_t(Start) + Extent / 2, std::numeric_limits<std::int32_t>::max()));
}

void THeadlessDriver::PostClick(TControl& Control) {
  if (!Control.Parent()) throw std::logic_error("control '" + Control.Name() + "' has no parent form");
  const TNativeWindow& W = Window(*Control.Parent());
  const std::int32_t X = Centre(Control.Left(), Control.Width()), Y = Centre(Control.Top(), Control.Height());
  // The move goes first so that the pointer is already over the control when the button goes down.
  Headless.PostMouseMove(W, X, Y);
  Headless.PostMouseDown(W, X, Y);
  Headless.PostMouseUp(W, X, Y);
}

void THeadlessDriver::Click(TControl& Control) {
  PostClick(Control);
  ProcessMessages();
}

TForm& THeadlessDriver::KeyTarget(TForm* Form) const {
  if (Form) return *Form;
  if (TForm* Modal = Application->ModalForm()) return *Modal;
  if (TForm* Main = Application->MainForm()) return *Main;
  throw std::logic_error("no form to send a key to");
}

void THeadlessDriver::PostKey(TKey Key, TForm* Form) {
  const TNativeWindow& W = Window(KeyTarget(Form));
  Headless.PostKeyDown(W, Key);
  Headless.PostKeyUp(W, Key);
}

void THeadlessDriver::Key(TKey Key, TForm* Form) {
  PostKey(Key, Form);
  ProcessMessages();
}

void THeadlessDriver::PostClose(TForm& Form) { Headless.PostCloseRequest(Window(Form)); }
