#pragma once
// A control that is only a drawing surface: its canvas draws straight into its
// area of the window's framebuffer, and nothing repaints it. When part of the
// window loses its pixels the form fills that part with its colour and the
// paint box's drawing there is gone.

#include <cstdint>

#include "Control.h"

class TPaintBox : public TControl {
 public:
  explicit TPaintBox(TComponent* Owner = nullptr);

 protected:
  // A window drawing context is acquired at the first drawing after each
  // dispatched event; a refusal throws EOutOfResources("Error creating device
  // context for <Name>.TPaintBox") and is retried at the next drawing.
  void RequireContext() override;

 private:
  std::uint64_t ContextSerial = 0;  // the dispatch holding the context; serials start at 1
};
