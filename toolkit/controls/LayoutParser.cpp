// Line-by-line parsing of layout text into an object tree.
#include "LayoutParser.h"

#include <cctype>
#include <limits>
#include <memory>

#include "LayoutError.h"

namespace {

// Turns layout text into an object tree in one pass. Each line is cut into tokens, and the shape
// of that token list decides whether the line opens an object, closes one or sets a property. A
// stack of open objects connects the lines: its last entry receives the properties and children
// that follow. The first mistake throws with the resource's name and the line, so a caller never
// gets a partial tree.
struct TToken {
  enum class TKind { Identifier, Integer, String, Colon, Equals };
  TKind Kind;
  TLayoutValue Value;
};

class TLineLexer {
 public:
  // Resource and Text are held by reference and must outlive the lexer. ParseLayout passes a
  // temporary line, which lives just long enough because Tokens() is called in the same
  // expression.
  TLineLexer(const std::string& Resource, int Line, const std::string& Text)
      : Resource(Resource), Line(Line), Text(Text) {}

  std::vector<TToken> Tokens() {
    std::vector<TToken> Result;
    while (true) {
      while (Pos < Text.size() && (Text[Pos] == ' ' || Text[Pos] == '\t' || Text[Pos] == '\r')) ++Pos;
      // Comments are looked for only between tokens, so "//" inside a string stays text. A single
      // slash goes on to Next, which rejects it.
      if (Pos >= Text.size() || Text.compare(Pos, 2, "//") == 0) return Result;
      Result.push_back(Next());
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& What) const { throw ELayoutError(Resource, Line, What); }

  static bool IsIdentStart(char C) { return std::isalpha(static_cast<unsigned char>(C)) || C == '_'; }
  static bool IsIdentChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }
  static bool IsDigit(char C) { return C >= '0' && C <= '9'; }

  TToken Next() {
    const std::size_t Start = Pos;
    const char C = Text[Pos];
    if (C == ':') return ++Pos, TToken{TToken::TKind::Colon, {}};
    if (C == '=') return ++Pos, TToken{TToken::TKind::Equals, {}};
    if (C == '\'') return String();
    // A minus belongs to a number only directly before a digit; "- 5" fails at the minus.
    if (IsDigit(C) || (C == '-' && Pos + 1 < Text.size() && IsDigit(Text[Pos + 1]))) return Integer();
    if (IsIdentStart(C)) {
      while (Pos < Text.size() && IsIdentChar(Text[Pos])) ++Pos;
      TLayoutValue V{TLayoutValue::TKind::Identifier, 0, Text.substr(Start, Pos - Start), {}};
      V.Spelling = V.Text;
      return {TToken::TKind::Identifier, V};
    }
    Fail(std::string("unexpected character '") + C + "'");
  }

  TToken String() {
    const std::size_t Start = Pos++;
    std::string Contents;
    while (true) {
      if (Pos >= Text.size()) Fail("unterminated string " + Text.substr(Start));
      if (Text[Pos] == '\'') {
        // Two quotes stand for one and the string goes on: 'it''s' yields it's. The look-ahead is
        // bounded, so a quote at the line's end closes the string.
        if (Pos + 1 < Text.size() && Text[Pos + 1] == '\'') {
          Contents += '\'';
          Pos += 2;
          continue;
        }
        ++Pos;
        break;
      }
      Contents += Text[Pos++];
    }
    return {TToken::TKind::String, {TLayoutValue::TKind::String, 0, Contents, Text.substr(Start, Pos - Start)}};
  }

  TToken Integer() {
    const std::size_t Start = Pos;
    const bool Negative = Text[Pos] == '-';
    if (Negative) ++Pos;
    unsigned Base = 10;
    if (Text.compare(Pos, 2, "0x") == 0 || Text.compare(Pos, 2, "0X") == 0) {
      Base = 16;
      Pos += 2;
    }
    // Magnitudes up to 2^63 fit: the most negative int64 is allowed.
    const std::uint64_t Limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (Negative ? 1 : 0);
    std::uint64_t Magnitude = 0;
    std::size_t Digits = 0;
    bool TooLarge = false;
    // Letters are consumed too, so "12ab" fails as a bad number instead of splitting into 12 and
    // an identifier.
    while (Pos < Text.size() && IsIdentChar(Text[Pos])) {
      const char D = char(std::tolower(static_cast<unsigned char>(Text[Pos])));
      const unsigned Digit = IsDigit(D) ? unsigned(D - '0') : (D >= 'a' && D <= 'f') ? unsigned(D - 'a' + 10) : 99;
      if (Digit >= Base) Fail("bad number " + Text.substr(Start, Pos + 1 - Start));
      // Tests before multiplying, so Magnitude cannot wrap. For a positive decimal ending in 8,
      // (2^63 - 1 - 8) / 10 is 922337203685477579, so a Magnitude of 922337203685477580 is too
      // large, while a final 7 still fits. Scanning goes on after an overflow so that the message
      // shows the whole number.
      if (Magnitude > (Limit - Digit) / Base) TooLarge = true;
      if (!TooLarge) Magnitude = Magnitude * Base + Digit;
      ++Digits;
      ++Pos;
    }
    const std::string Spelling = Text.substr(Start, Pos - Start);
    // Reached by "0x" with nothing after it.
    if (Digits == 0) Fail("bad number " + Spelling);
    if (TooLarge) Fail("number out of range " + Spelling);
    // For a negative number Limit is 2^63, which has no positive int64 to negate, so that case
    // returns the minimum directly.
    const std::int64_t Value =
        Negative ? (Magnitude == Limit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(Magnitude))
                 : std::int64_t(Magnitude);
    return {TToken::TKind::Integer, {TLayoutValue::TKind::Integer, Value, {}, Spelling}};
  }

  const std::string& Resource;
  int Line;
  const std::string& Text;
  std::size_t Pos = 0;
};

bool IsWord(const std::vector<TToken>& T, std::size_t I, const char* Word) {
  return I < T.size() && T[I].Kind == TToken::TKind::Identifier && T[I].Value.Text == Word;
}

bool Is(const std::vector<TToken>& T, std::size_t I, TToken::TKind Kind) { return I < T.size() && T[I].Kind == Kind; }

}  // namespace

TLayoutObject ParseLayout(const TLayoutResource& Resource) {
  const std::string& Name = Resource.FileName;
  std::unique_ptr<TLayoutObject> Root;
  std::vector<TLayoutObject*> Open;  // innermost last
  int Line = 0;
  std::size_t Start = 0;
  // The "<=" gives empty text, and the end of text after a final newline, one more empty line;
  // Start then passes the size and the loop ends.
  while (Start <= Resource.Text.size()) {
    std::size_t End = Resource.Text.find('\n', Start);
    if (End == std::string::npos) End = Resource.Text.size();
    ++Line;
    const std::vector<TToken> T = TLineLexer(Name, Line, Resource.Text.substr(Start, End - Start)).Tokens();
    Start = End + 1;
    if (T.empty()) continue;

    if (Root && Open.empty()) throw ELayoutError(Name, Line, "text after the end of '" + Root->Name + "'");
    if (IsWord(T, 0, "object")) {
      if (T.size() != 4 || !Is(T, 1, TToken::TKind::Identifier) || !Is(T, 2, TToken::TKind::Colon) ||
          !Is(T, 3, TToken::TKind::Identifier))
        throw ELayoutError(Name, Line, "syntax error: expected 'object Name: TClass'");
      TLayoutObject O{T[1].Value.Text, T[3].Value.Text, Line, {}, {}};
      if (!Root) {
        Root = std::make_unique<TLayoutObject>(std::move(O));
        Open.push_back(Root.get());
      } else {
        // The pointers in Open survive this push: only the innermost object's child list grows,
        // and children already in it were closed and popped before, so a reallocation moves no
        // open object.
        Open.back()->Children.push_back(std::move(O));
        Open.push_back(&Open.back()->Children.back());
      }
      continue;
    }
    // Only a lone "end" closes an object; "end = 1" falls through and sets a property named end.
    if (IsWord(T, 0, "end") && T.size() == 1) {
      if (Open.empty()) throw ELayoutError(Name, Line, "'end' without 'object'");
      Open.pop_back();
      continue;
    }
    if (T.size() >= 2 && Is(T, 0, TToken::TKind::Identifier) && Is(T, 1, TToken::TKind::Equals)) {
      if (T.size() != 3 || T[2].Kind == TToken::TKind::Colon || T[2].Kind == TToken::TKind::Equals)
        throw ELayoutError(Name, Line, "syntax error: expected one value after '" + T[0].Value.Text + " ='");
      if (Open.empty()) throw ELayoutError(Name, Line, "property '" + T[0].Value.Text + "' outside an object");
      Open.back()->Properties.push_back({T[0].Value.Text, T[2].Value, Line});
      continue;
    }
    throw ELayoutError(Name, Line, "syntax error: expected 'object Name: TClass', 'end' or 'Name = value'");
  }
  if (!Root) throw ELayoutError(Name, Line, "no object in the layout");
  if (!Open.empty())
    throw ELayoutError(Name, Line,
                       "missing 'end' for '" + Open.back()->Name + "' (opened on line " +
                           std::to_string(Open.back()->Line) + ")");
  return std::move(*Root);
}
