// The label's lines and their drawing.
#include "Label.h"

// Splits the caption into lines once, when it changes, so that painting and the multi-line state
// only read the stored result.
void TLabel::SetCaption(const std::string& Value) {
  if (Value == LabelCaption) return;
  LabelCaption = Value;
  // Starting from one empty line, "a\n" gives two lines, "a" and an empty one.
  Lines.assign(1, {});
  for (char C : Value)
    if (C == '\n')
      Lines.emplace_back();
    else
      Lines.back() += C;
  Repaint();
  NotifyAccessible(TAccessibleChange::Name);
}

void TLabel::SetLineHeight(std::int32_t Value) {
  if (Value == LabelLineHeight) return;
  LabelLineHeight = Value;
  Repaint();
}

void TLabel::Paint() {
  TCanvas& C = Canvas();
  C.Font.Color = clBlack;
  std::int64_t Y = 0;
  for (std::size_t I = 0; I < Lines.size() && Y < Height(); ++I, Y += LabelLineHeight)
    C.TextAt(0, std::int32_t(Y), Lines[I]);
}

TAccessibleStates TLabel::AccessibleStates() const {
  return TControl::AccessibleStates() | (Lines.size() > 1 ? TAccessibleStates(asMultiLine) : 0);
}
