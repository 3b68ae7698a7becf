#pragma once
// The conformance suite's hold on the X11 widget set: a private Xvfb, a second
// connection that reads what the server shows and acts as another client, and
// xdotool for real input. Free of Xlib.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AtspiReader.h"
#include "harness/XvfbServer.h"
#include "RealTimeHarness.h"
#include "toolkit/widgetset/WidgetSet.h"

struct _XDisplay;

class TX11Harness : public TRealTimeHarness {
 public:
  static constexpr const char* Name = "x11";

  TX11Harness() = default;
  ~TX11Harness();
  TX11Harness(const TX11Harness&) = delete;
  TX11Harness& operator=(const TX11Harness&) = delete;

  // Starts the server; false with Why when the machine lacks what it needs.
  bool Start(std::string& Why);
  std::unique_ptr<TWidgetSet> Create();

  TSize ClientSize(TNativeWindow& W);
  TPixel Shown(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Resize(TNativeWindow& W, std::int32_t Width, std::int32_t Height);
  bool LoseArea(TNativeWindow& W, const TRect& Area);  // true: the server lost it
  void Click(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Press(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Release(TNativeWindow& W, std::int32_t X, std::int32_t Y);
  void Key(TNativeWindow& W, TKey Key);
  void AskToClose(TNativeWindow& W);
  bool RefuseNextWindowContext() { return false; }  // an X server has no scarce drawing contexts
  // Through the accessibility bus (AtspiReader.h), where the test runs with
  // one; false with Why where it does not.
  bool ReadAccessibleTree(TNativeWindow& W, std::optional<TAccessibleNode>& Tree, std::string& Why);
  TPoint ClientOrigin(TNativeWindow& W);
  bool RequestAction(TNativeWindow& W, std::uint64_t Object, std::int32_t Action);

 private:
  TXvfbServer Server;
  _XDisplay* Probe = nullptr;
  TWidgetSet* Set = nullptr;
  TAtspiLoopingReader Bus;
};
