#pragma once
// The conformance suite's hold on the Win32 widget set, in the same process:
// it reads a window's pixels back from its device context and acts as the user
// (input the platform injects) and as the window system (sizing, invalidating,
// asking to close) would. Free of the Windows headers.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "RealTimeHarness.h"
#include "toolkit/widgetset/WidgetSet.h"

class TWin32Harness : public TRealTimeHarness {
 public:
  static constexpr const char* Name = "win32";

  // False with Why when the process has no desktop to show windows on.
  bool Start(std::string& Why);
  std::unique_ptr<TWidgetSet> Create();

  // The client area's size as the platform reports it.
  TSize ClientSize(TNativeWindow& W);
  TPixel Shown(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Resize(TNativeWindow& W, std::int32_t Width, std::int32_t Height);
  bool LoseArea(TNativeWindow& W, const TRect& Area);  // true: the platform lost it
  void Click(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Press(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Release(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Key(TNativeWindow& W, TKey Key);
  void AskToClose(TNativeWindow& W);
  // A window's device context is refused only when the system runs out of
  // them, which a test cannot bring about for one call.
  bool RefuseNextWindowContext() { return false; }
};
