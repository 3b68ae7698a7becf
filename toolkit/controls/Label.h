#pragma once
// Text that only informs: its caption's lines, one below the other from the
// control's top-left corner, in black on the form's colour.

#include <cstdint>
#include <string>
#include <vector>

#include "Control.h"

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* Owner = nullptr) : TControl(Owner) {}

  // Lines part at '\n'.
  const std::string& Caption() const { return LabelCaption; }
  void SetCaption(const std::string& Value);
  // The distance from one line's top to the next one's.
  std::int32_t LineHeight() const { return LabelLineHeight; }
  void SetLineHeight(std::int32_t Value);

  void Paint() override;

  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Label; }
  std::string AccessibleName() const override { return LabelCaption; }
  TAccessibleStates AccessibleStates() const override;

 private:
  std::string LabelCaption;
  std::vector<std::string> Lines;
  std::int32_t LabelLineHeight = 15;
};
