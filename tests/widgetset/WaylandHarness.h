#pragma once
// The conformance suite's hold on the Wayland widget set: a private headless
// sway, whose tree gives a window's size, grim what it shows, and wayvnc's
// pointer, swaymsg and wtype the user's input. Free of the Wayland headers.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AtspiReader.h"
#include "RealTimeHarness.h"
#include "harness/SwayCompositor.h"
#include "toolkit/widgetset/WidgetSet.h"

class TWaylandHarness : public TRealTimeHarness {
 public:
  static constexpr const char* Name = "wayland";

  bool Start(std::string& Why);
  std::unique_ptr<TWidgetSet> Create();
  // Turns of the loop until Done holds, a picture of the window taken afresh
  // for each; false after 10 s.
  bool PumpUntil(TWidgetSet& Set, const std::function<bool()>& Done);

  TSize ClientSize(TNativeWindow& W);
  TPixel Shown(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Resize(TNativeWindow& W, std::int32_t Width, std::int32_t Height);
  // A compositor keeps every buffer it was given: no area is ever lost.
  bool LoseArea(TNativeWindow&, const TRect&) { return false; }
  void Click(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Press(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Release(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Key(TNativeWindow& W, TKey Key);
  void AskToClose(TNativeWindow& W);
  bool RefuseNextWindowContext() { return false; }  // a compositor has no scarce drawing contexts
  // Through the accessibility bus (AtspiReader.h), where the test runs with
  // one; false with Why where it does not. Screen bounds are window bounds
  // on Wayland: ClientOrigin is the base's (0, 0).
  bool ReadAccessibleTree(TNativeWindow&, std::optional<TAccessibleNode>& Tree, std::string& Why) {
    return Bus.ReadTree(*Set, Tree, Why);
  }
  bool RequestAction(TNativeWindow&, std::uint64_t Object, std::int32_t Action) {
    return Bus.RequestAction(*Set, Object, Action);
  }

 private:
  bool Locate(TSwayWindow& Window);
  void Pointer(std::int32_t X, std::int32_t Y, unsigned Buttons);  // in the window's coordinates
  TSwayCompositor Sway;
  TWidgetSet* Set = nullptr;
  TAtspiLoopingReader Bus;
  bool Pictured = false;  // Picture holds what the window shows now
  TSwayWindow Placed;
  std::int32_t PictureWidth = 0;
  std::vector<std::uint32_t> Picture;
};
