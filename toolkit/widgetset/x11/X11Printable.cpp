/*
 * Turns outside text into escaped text in one pass: SequenceLength decodes and checks a character,
 * and PrintableText copies or escapes it. PrintableReason splits a reason into lines first and
 * passes each through PrintableText.
 */
#include "X11Printable.h"

namespace {

void AppendByte(std::string& Out, unsigned char B) {
  static constexpr char Hex[] = "0123456789abcdef";
  Out += "\\x";
  Out += Hex[B >> 4];
  Out += Hex[B & 0xF];
}

// The length of the valid UTF-8 sequence at Text[At], or 0 if there is none
// (overlong forms, surrogates and values beyond U+10FFFF are not valid).
std::size_t SequenceLength(std::string_view Text, std::size_t At, char32_t& Value) {
  const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Text[I]); };
  const unsigned char Lead = Byte(At);
  std::size_t Length;
  // The smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  char32_t Least;
  if (Lead < 0x80) {
    Value = Lead;
    return 1;
  } else if ((Lead & 0xE0) == 0xC0) {
    Length = 2, Least = 0x80, Value = Lead & 0x1F;
  } else if ((Lead & 0xF0) == 0xE0) {
    Length = 3, Least = 0x800, Value = Lead & 0x0F;
  } else if ((Lead & 0xF8) == 0xF0) {
    Length = 4, Least = 0x10000, Value = Lead & 0x07;
  } else {
    return 0;
  }
  // At lies inside Text, so the subtraction cannot wrap; a sequence cut off by the end counts as
  // invalid.
  if (Text.size() - At < Length) return 0;
  for (std::size_t I = 1; I < Length; ++I) {
    if ((Byte(At + I) & 0xC0) != 0x80) return 0;
    Value = (Value << 6) | (Byte(At + I) & 0x3F);
  }
  if (Value < Least || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF)) return 0;
  return Length;
}

}  // namespace

std::string PrintableText(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t At = 0; At < Text.size();) {
    char32_t Value = 0;
    const std::size_t Length = SequenceLength(Text, At, Value);
    const bool Control = Value < 0x20 || (Value >= 0x7F && Value <= 0x9F);
    if (Length == 0 || Control) {
      // An invalid sequence gives up one byte and decoding resumes at the next: E2 82 followed by
      // A becomes \xe2\x82A.
      const std::size_t Bytes = Length == 0 ? 1 : Length;
      for (std::size_t I = 0; I < Bytes; ++I) AppendByte(Out, static_cast<unsigned char>(Text[At + I]));
      At += Bytes;
    } else if (Value == '\\') {
      Out += "\\\\";
      ++At;
    } else {
      Out.append(Text.substr(At, Length));
      At += Length;
    }
  }
  return Out;
}

std::string PrintableReason(std::string_view Reason) {
  auto TrimEnd = [](std::string_view& Text, std::string_view Blanks) {
    while (!Text.empty() && Blanks.find(Text.back()) != std::string_view::npos) Text.remove_suffix(1);
  };
  // A reason whose length the server gives in 4-byte units ends in padding,
  // and Xlib may add a line break after it.
  TrimEnd(Reason, std::string_view(" \t\r\n\0", 5));
  std::string Line;
  for (std::size_t At = 0; At < Reason.size();) {
    std::size_t End = Reason.find('\n', At);
    if (End == std::string_view::npos) End = Reason.size();
    std::string_view Part = Reason.substr(At, End - At);
    TrimEnd(Part, " \t\r");
    // The split comes before the escaping, which would turn a line break into \x0a. "a \n\nb\n"
    // gives "a; b".
    if (!Part.empty()) Line += (Line.empty() ? "" : "; ") + PrintableText(Part);
    // After the last line At is one past the size, which ends the loop.
    At = End + 1;
  }
  return Line;
}
