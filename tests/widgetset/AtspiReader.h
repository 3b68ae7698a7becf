#pragma once
// A client of the accessibility bus inside the test's own process: reads the
// process's accessible tree and asks for actions as a screen reader would,
// with blocking calls, so it runs on a thread of its own while the test's
// thread turns the widget set's loop that answers them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/widgetset/Accessible.h"
#include "toolkit/widgetset/WidgetSet.h"

struct sd_bus;

class TAtspiReader {
 public:
  TAtspiReader() = default;
  ~TAtspiReader();
  TAtspiReader(const TAtspiReader&) = delete;
  TAtspiReader& operator=(const TAtspiReader&) = delete;

  // Connects to the accessibility bus; false with Why where there is none.
  bool Connect(std::string& Why);
  // The tree of this process's first window, once the process has registered.
  std::optional<TAccessibleNode> FirstWindow();
  // DoAction(Index) on the object named Object (an AccessibleId): its answer.
  bool DoAction(std::uint64_t Object, std::int32_t Index);

 private:
  bool FindApplication();
  std::optional<TAccessibleNode> Read(const std::string& Path, int Depth);

  sd_bus* Bus = nullptr;
  std::string Application;  // the process's unique name on the bus
};

// A harness's reading through the bus: each call on a thread of its own while
// the test's thread turns Set's loop, which answers it.
class TAtspiLoopingReader {
 public:
  // False with Why where the test runs without an accessibility bus.
  bool ReadTree(TWidgetSet& Set, std::optional<TAccessibleNode>& Tree, std::string& Why);
  bool RequestAction(TWidgetSet& Set, std::uint64_t Object, std::int32_t Action);

 private:
  template <class T>
  T WhileLooping(TWidgetSet& Set, const std::function<T()>& Call);
  std::unique_ptr<TAtspiReader> Reader;
};
