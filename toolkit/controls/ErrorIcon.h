#pragma once
// The error box's icon: a red disc with a white cross, drawn through the canvas.

#include "Control.h"

class TErrorIcon : public TControl {
 public:
  explicit TErrorIcon(TComponent* Owner = nullptr) : TControl(Owner) {}
  void Paint() override;
  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Icon; }
  std::string AccessibleName() const override { return "Error"; }
};
