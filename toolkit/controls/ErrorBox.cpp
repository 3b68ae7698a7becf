// Text, layout and answers of the error box.
#include "ErrorBox.h"

#include <algorithm>

// Builds a modal dialog around a message: the constructor measures the text through the form's
// canvas, derives the client size from it, then lays out label, icon and buttons inside. The size
// is settled here because TForm refuses to change it once the window exists. Buttons, keys and
// Close all lead to SetModalResult, which ends the loop of ShowModal.
static constexpr std::int32_t Margin = 12;
static constexpr std::int32_t IconSize = 32;
static constexpr std::int32_t TextLeft = Margin + IconSize + Margin;
static constexpr std::int32_t ButtonWidth = 75, ButtonHeight = 25, ButtonGap = 8;
static constexpr std::int32_t MinLineHeight = 15;
static constexpr std::int32_t MinClientWidth = 300;

std::string TErrorBox::FormatText(const std::string& Message) {
  std::string Text = Message;
  // An empty message becomes a lone full stop; it is tested first because back() needs a
  // character.
  if (Text.empty() || Text.back() != '.') Text += '.';
  return Text + "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";
}

static std::vector<std::string> SplitLines(const std::string& Text) {
  // One line exists from the start, so a one-line message gives four lines with FormatText's
  // ending.
  std::vector<std::string> Lines(1);
  for (char C : Text)
    if (C == '\n')
      Lines.emplace_back();
    else
      Lines.back() += C;
  return Lines;
}

TErrorBox::TErrorBox(const std::string& Caption, const std::string& Message)
    : BoxText(FormatText(Message)) {
  const std::vector<std::string> Lines = SplitLines(BoxText);
  SetName("ErrorBox");
  SetCaption(Caption);
  SetBorderStyle(bsDialog);
  SetPosition(poOwnerFormCenter);

  // The size follows the text as the canvas measures it.
  TCanvas& C = Canvas();
  std::int64_t TextWidth = 0;
  for (const std::string& L : Lines) TextWidth = std::max<std::int64_t>(TextWidth, C.TextExtent(L).Width);
  const std::int32_t LineHeight = std::max(C.TextExtent("Hg").Height, MinLineHeight);
  const std::int64_t TextHeight = std::int64_t(LineHeight) * std::int64_t(Lines.size());
  // A text 200 wide needs 56 + 200 + 12 = 268 and is raised to 300; four lines of 15 make the
  // height 12 + 60 + 24 + 25 + 12 = 133.
  const std::int64_t Width = std::max<std::int64_t>(TextLeft + TextWidth + Margin, MinClientWidth);
  const std::int64_t Height = Margin + std::max<std::int64_t>(TextHeight, IconSize) + 2 * Margin + ButtonHeight + Margin;
  SetWidth(std::int32_t(std::min<std::int64_t>(Width, 4096)));
  SetHeight(std::int32_t(std::min<std::int64_t>(Height, 4096)));

  // First, so that it is drawn below the others as the form's own text was.
  MessageText = new TLabel(this);
  MessageText->SetName("MessageLabel");
  MessageText->SetCaption(BoxText);
  MessageText->SetLineHeight(LineHeight);
  MessageText->SetBounds(TextLeft, Margin, std::max(ClientWidth() - TextLeft, 0),
                           std::int32_t(std::clamp<std::int64_t>(TextHeight, 0, std::max(ClientHeight() - Margin, 0))));
  MessageText->SetParent(this);
  Icon = new TErrorIcon(this);
  Icon->SetBounds(Margin, Margin, IconSize, IconSize);
  Icon->SetParent(this);
  Ok = new TButton(this);
  Ok->SetName("OkButton");
  Ok->SetCaption("OK");
  // At a client width of 300, Ok starts at 130 and Cancel at 213, 8 past Ok's right edge.
  Ok->SetBounds(ClientWidth() - Margin - 2 * ButtonWidth - ButtonGap, ClientHeight() - Margin - ButtonHeight,
                ButtonWidth, ButtonHeight);
  Ok->OnClick = [this](TObject*) { SetModalResult(mrOk); };
  Ok->SetParent(this);
  Cancel = new TButton(this);
  Cancel->SetName("CancelButton");
  Cancel->SetCaption("Cancel");
  Cancel->SetBounds(ClientWidth() - Margin - ButtonWidth, ClientHeight() - Margin - ButtonHeight, ButtonWidth,
                    ButtonHeight);
  Cancel->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
  Cancel->SetParent(this);
}

// TForm's own Close would answer mrCancel for a modal form.
void TErrorBox::Close() { SetModalResult(mrOk); }

// Gets only keys the focused control left unused, so a Return that arrives here presses Ok
// whichever control has the focus.
bool TErrorBox::DialogKey(TKey Key) {
  if (Key == TKey::Escape) {
    Cancel->Click();
    return true;
  }
  if (Key == TKey::Return) {
    Ok->Click();
    return true;
  }
  return false;
}
