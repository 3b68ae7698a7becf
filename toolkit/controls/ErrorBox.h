#pragma once
// The modal box that shows an error raised inside an event handler: an error
// icon, the message and what OK and Cancel do, and the two buttons.
//
// OK, Return on OK (it has the focus at first), or closing the box: mrOk.
// Cancel or Escape: mrCancel.

#include <string>

#include "Button.h"
#include "ErrorIcon.h"
#include "Form.h"
#include "Label.h"

class TErrorBox : public TForm {
 public:
  TErrorBox(const std::string& Caption, const std::string& Message);

  // The message with a full stop added unless it ends with one, a blank line,
  // and the two lines that tell what OK and Cancel do.
  static std::string FormatText(const std::string& Message);
  const std::string& Text() const { return BoxText; }
  TButton& OkButton() { return *Ok; }
  TButton& CancelButton() { return *Cancel; }
  TLabel& TextLabel() { return *MessageText; }

  void Close() override;

 protected:
  bool DialogKey(TKey Key) override;

 private:
  std::string BoxText;
  TLabel* MessageText;
  TErrorIcon* Icon;
  TButton* Ok;
  TButton* Cancel;
};
