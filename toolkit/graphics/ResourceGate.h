#pragma once
// The seam through which the platform's scarce resources are granted. Tests and
// the headless widget set install a gate to make a grant fail on purpose.

enum class TPlatformResource {
  WindowContext,  // a drawing context over a control's part of a window
  BitmapContext,  // a drawing context for an off-screen image
  SystemTimer,    // an armed system timer
};

class TResourceGate {
 public:
  virtual ~TResourceGate() = default;
  virtual bool Grant(TPlatformResource Resource) = 0;
};

// Installs Gate (nullptr: grant everything) and returns the one it replaces.
TResourceGate* SetResourceGate(TResourceGate* Gate);
bool GrantResource(TPlatformResource Resource);
