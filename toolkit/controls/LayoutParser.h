#pragma once
// The layout format: a tree of objects with properties, one item a line.
//
//   object Form1: TForm1          // a form or component: name, class
//     Caption = 'Form1'           // a string, '' inside for a quote
//     Left = 309                  // a decimal or 0x hexadecimal integer
//     Enabled = False             // an identifier: True/False, enum or colour
//     OnClick = Button1Click      //   names, event handler names
//     object Button1: TButton
//     end
//   end
//
// "//" starts a comment outside strings. Names are case-sensitive.

#include <cstdint>
#include <string>
#include <vector>

#include "LayoutResource.h"

struct TLayoutValue {
  enum class TKind { Integer, String, Identifier };
  TKind Kind = TKind::Integer;
  std::int64_t Integer = 0;
  std::string Text;      // the string's contents or the identifier
  std::string Spelling;  // as written, for messages
};

struct TLayoutProperty {
  std::string Name;
  TLayoutValue Value;
  int Line = 0;
};

struct TLayoutObject {
  std::string Name, ClassName;
  int Line = 0;
  std::vector<TLayoutProperty> Properties;
  std::vector<TLayoutObject> Children;
};

// The one root object of Resource's text; throws ELayoutError at the first
// syntax error.
TLayoutObject ParseLayout(const TLayoutResource& Resource);
