#pragma once
// A layout text with the name it is known by, and the layout built into the
// program for a form class.

#include <string>

struct TLayoutResource {
  std::string FileName;  // without directory; names the resource in errors
  std::string Text;
};

// The layout built in for the form class T, or null when it has none. A form
// with a layout file declares its own, next to its class, and sky_add_layout
// (Layout.cmake) defines it from the file:
//
//   class TForm1 : public TForm { ... };
//   template <> const TLayoutResource* BuiltInLayout<TForm1>();
template <class T>
const TLayoutResource* BuiltInLayout() {
  return nullptr;
}
