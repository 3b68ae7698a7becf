#pragma once
// The modal box that shows an error raised inside an event handler: an error
// icon, the message and what OK and Cancel do, and the two buttons.
//
// OK, Return on OK (it has the focus at first), or closing the box: mrOk.
// Cancel or Escape: mrCancel.

#include <string>
#include <vector>

#include "Button.h"
#include "ErrorIcon.h"
#include "Form.h"

class TErrorBox : public TForm {
 public:
  TErrorBox(const std::string& Caption, const std::string& Message);

  // The message with a full stop added unless it ends with one, a blank line,
  // and the two lines that tell what OK and Cancel do.
  static std::string FormatText(const std::string& Message);
  const std::string& Text() const { return BoxText; }
  TButton& OkButton() { return *Ok; }
  TButton& CancelButton() { return *Cancel; }

  void Close() override;

 protected:
  void Paint() override;
  bool DialogKey(TKey Key) override;

 private:
  std::string BoxText;
  std::vector<std::string> Lines;
  std::int32_t LineHeight = 0;
  TErrorIcon* Icon;
  TButton* Ok;
  TButton* Cancel;
};
