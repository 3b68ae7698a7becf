#pragma once
// The conformance suite's hold on the headless widget set: its own injection
// and screen image stand in for the user and the display.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/widgetset/headless/HeadlessWidgetSet.h"

class THeadlessHarness {
 public:
  static constexpr const char* Name = "headless";

  bool Start(std::string&) { return true; }
  std::unique_ptr<TWidgetSet> Create() {
    auto Created = std::make_unique<THeadlessWidgetSet>();
    Set = Created.get();
    return Created;
  }
  // Turns of the loop, 10 ms of the virtual clock each, until Done holds; false after 5 s.
  bool PumpUntil(TWidgetSet& S, const std::function<bool()>& Done) {
    const TMonoTime End = S.Now() + std::chrono::seconds(5);
    while (!Done()) {
      if (S.Now() >= End) return false;
      S.WaitEvents(S.Now() + std::chrono::milliseconds(10));
    }
    return true;
  }
  // Time passing in the platform while the program does not wait for it.
  void Stall(TMonoTime Duration) { Set->AdvanceClock(Duration); }

  TSize ClientSize(TNativeWindow& W) { return {Set->Window(W).Screen().Width, Set->Window(W).Screen().Height}; }
  TPixel Shown(TNativeWindow& W, std::int32_t X, std::int32_t Y) { return ColorToPixel(Set->Window(W).Pixel(X, Y)); }
  void Resize(TNativeWindow& W, std::int32_t Width, std::int32_t Height) { Set->PostResize(W, Width, Height); }
  bool LoseArea(TNativeWindow& W, const TRect& Area) {
    Set->PostExposed(W, Area);
    return true;
  }
  void Click(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
    Set->PostMouseMove(W, X, Y);
    Set->PostMouseDown(W, X, Y);
    Set->PostMouseUp(W, X, Y);
  }
  // The left button pressed at (X, Y); released after the pointer moved to (X, Y), possibly outside.
  void Press(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
    Set->PostMouseMove(W, X, Y);
    Set->PostMouseDown(W, X, Y);
  }
  void Release(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
    Set->PostMouseMove(W, X, Y);
    Set->PostMouseUp(W, X, Y);
  }
  void Key(TNativeWindow& W, TKey Key) {
    Set->PostKeyDown(W, Key);
    Set->PostKeyUp(W, Key);
  }
  void AskToClose(TNativeWindow& W) { Set->PostCloseRequest(W); }
  // The window's accessible tree as assistive technology reads it; false, with
  // the reason, where this platform's cannot be read here.
  bool ReadAccessibleTree(TNativeWindow& W, std::optional<TAccessibleNode>& Tree, std::string&) {
    Tree = Set->Window(W).AccessibleTree();
    return true;
  }
  // Where the client area's top-left corner is on the screen.
  TPoint ClientOrigin(TNativeWindow& W) { return {Set->Window(W).Params().Left, Set->Window(W).Params().Top}; }
  // Assistive technology asks for action Action of the object named Object.
  bool RequestAction(TNativeWindow& W, std::uint64_t Object, std::int32_t Action) {
    return Set->PostAccessibleAction(W, Object, Action);
  }
  // Plans a refusal of the next window drawing context; false where the widget set never refuses.
  bool RefuseNextWindowContext() {
    Set->Faults().RefuseNth(TPlatformResource::WindowContext, 1);
    return true;
  }

 private:
  THeadlessWidgetSet* Set = nullptr;
};
