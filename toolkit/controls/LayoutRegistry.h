#pragma once
// The layout texts built into the executable, by form class and by file name.
// sky_add_layout (Layout.cmake) generates a source file that registers one.

#include <cstddef>
#include <string>

struct TLayoutResource {
  std::string FileName;  // without directory; names the resource in errors
  std::string Text;
};

void RegisterLayout(const char* FormClass, const char* FileName, const char* Text, std::size_t Length);
// The layout of FormClass; throws EInvalidOperation when none or more than one
// was registered for it.
const TLayoutResource& FindLayout(const std::string& FormClass);
// The layout built from FileName, or null.
const TLayoutResource* FindLayoutFile(const std::string& FileName);

// Registers a layout while the program starts.
struct TLayoutRegistration {
  TLayoutRegistration(const char* FormClass, const char* FileName, const char* Text, std::size_t Length) {
    RegisterLayout(FormClass, FileName, Text, Length);
  }
};
