#pragma once
// The test tools' wait for a program's top-level window.

#include <windows.h>

#include <string>

// The top-level window captioned Caption once it is visible, polled for up to
// 30 s; null when none appeared.
inline HWND WaitForShownWindow(const std::string& Caption) {
  const std::wstring WideCaption(Caption.begin(), Caption.end());
  for (int Try = 0; Try < 600; ++Try) {
    const HWND Window = FindWindowW(nullptr, WideCaption.c_str());
    if (Window && IsWindowVisible(Window)) return Window;
    Sleep(50);
  }
  return nullptr;
}
