#pragma once
// Text as the Windows API takes it.

#include <windows.h>

#include <string>

// UTF-8 as UTF-16; an invalid sequence becomes U+FFFD.
inline std::wstring Widen(const std::string& Text) {
  const int Length = MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0);
  std::wstring Wide(std::size_t(Length > 0 ? Length : 0), L'\0');
  if (Length > 0) MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()), Wide.data(), Length);
  return Wide;
}
