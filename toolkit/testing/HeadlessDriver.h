#pragma once
// Drives the application on the headless widget set for tests and snapshot
// tools, through the same loop the program runs: input is injected into the
// widget set's queue and the application's Step delivers it.
//
//   THeadlessDriver Driver;                  // Application now runs headless
//   Application->CreateForm(Form1);
//   Driver.ShowMainForm();
//   Driver.Click(*Form1->Button1);
//   Driver.Advance(std::chrono::milliseconds(300));
//   TColor C = Driver.Window(*Form1).Pixel(100, 100);

#include <chrono>
#include <cstdint>
#include <functional>

#include "toolkit/controls/Application.h"
#include "toolkit/controls/ErrorBox.h"
#include "toolkit/widgetset/headless/HeadlessWidgetSet.h"

class THeadlessDriver {
 public:
  // Initializes Application with a new headless widget set. Whenever the loop
  // would wait for input that nobody has posted (an error box left unanswered,
  // or Run with nothing to end it) it throws std::logic_error instead of hanging.
  THeadlessDriver();
  // Finalizes Application: its forms and the widget set are destroyed.
  ~THeadlessDriver();
  THeadlessDriver(const THeadlessDriver&) = delete;
  THeadlessDriver& operator=(const THeadlessDriver&) = delete;

  THeadlessWidgetSet& WidgetSet() { return Headless; }
  THeadlessFaultGate& Faults() { return Headless.Faults(); }
  // The headless window of Form; throws std::logic_error if it has none.
  THeadlessWindow& Window(const TForm& Form);

  void ShowMainForm();
  // Takes turns of the loop without moving the clock until no event is queued
  // (at least one turn, so due timers run and damage is presented).
  void ProcessMessages();
  // Moves the clock on by Duration, stopping at each timer deadline on the way
  // to run the loop there, so every tick sees exactly its deadline as Now.
  void Advance(std::chrono::milliseconds Duration);

  // Mouse down and up at the control's centre, then ProcessMessages.
  void Click(TControl& Control);
  // Key down and up on Form (default: the modal form if one runs, else the
  // main form), then ProcessMessages.
  void Key(TKey Key, TForm* Form = nullptr);
  // The same without processing: for answering an error box from OnErrorBox.
  void PostClick(TControl& Control);
  void PostKey(TKey Key, TForm* Form = nullptr);
  void PostClose(TForm& Form);

  // Called with the error box each time one is shown; it answers by posting,
  // e.g. Driver.PostClick(Box.OkButton()) or Driver.PostKey(TKey::Escape).
  void OnErrorBox(std::function<void(TErrorBox& Box)> Handler) { Application->OnErrorBox = std::move(Handler); }

 private:
  TForm& KeyTarget(TForm* Form) const;
  THeadlessWidgetSet& Headless;
};
