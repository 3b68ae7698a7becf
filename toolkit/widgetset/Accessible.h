#pragma once
// What a window's contents are to assistive technology (screen readers): a
// tree of objects, each with a role, a name, states, bounds, actions and
// children. The controls implement it; a widget set turns it into its
// platform's protocol (see "Accessibility" in WidgetSet.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/graphics/GraphicsTypes.h"

enum class TAccessibleRole : std::uint8_t {
  Frame,       // a top-level window
  Dialog,      // a modal top-level window
  PushButton,
  Canvas,      // a surface the program draws on
  Label,       // text that only informs
  Icon,
};

// A set of states, one bit each.
enum TAccessibleState : std::uint32_t {
  asEnabled = 1u << 0,    // takes input (also "sensitive")
  asFocusable = 1u << 1,
  asFocused = 1u << 2,    // has the keyboard focus (a window: is the active window)
  asActive = 1u << 3,     // a window: the active window
  asResizable = 1u << 4,
  asShowing = 1u << 5,    // on the screen now
  asVisible = 1u << 6,    // would be on the screen if its window were
  asModal = 1u << 7,
  asDefault = 1u << 8,    // the button Return presses
  asMultiLine = 1u << 9,
};
using TAccessibleStates = std::uint32_t;

// What changed about an object, as a change notice reports it.
enum class TAccessibleChange : std::uint8_t {
  Name,
  States,    // e.g. asFocused moved: sent for the object that lost it, then the one that got it
  Bounds,
  Children,  // one appeared or went
};

class TAccessible {
 public:
  virtual ~TAccessible() = default;

  // Never reused while the process runs; a platform names the object by it.
  std::uint64_t AccessibleId() const { return Id; }

  virtual TAccessibleRole AccessibleRole() const = 0;
  virtual std::string AccessibleName() const = 0;
  virtual std::string AccessibleDescription() const { return {}; }
  virtual TAccessibleStates AccessibleStates() const = 0;
  // Where the object is drawn, in its window's client coordinates (a window:
  // its whole client area, at 0, 0).
  virtual TRect AccessibleBounds() const = 0;
  // The window's root has none.
  virtual TAccessible* AccessibleParent() const = 0;
  virtual std::size_t AccessibleChildCount() const { return 0; }
  virtual TAccessible* AccessibleChild(std::size_t /*Index*/) const { return nullptr; }
  // The actions' names, in the platform-neutral form the widget set maps
  // ("click": what a click does, e.g. Windows' default action "Press").
  virtual std::vector<std::string> AccessibleActions() const { return {}; }

  // The object Id names in this tree (this one or a descendant), or null.
  TAccessible* FindAccessible(std::uint64_t Wanted);
  // Its place among its parent's children (0 for a root).
  std::size_t AccessibleIndexInParent() const;

 private:
  static std::uint64_t NextId() {
    static std::uint64_t Last = 0;  // the GUI thread's
    return ++Last;
  }
  std::uint64_t Id = NextId();
};

// The most requests to act (WidgetSet.h, Accessibility) a widget set holds
// for delivery at once; beyond, it refuses them.
inline constexpr std::size_t MaxAccessibleRequests = 32;

// One object of a tree as a platform reads it, with its bounds on the screen:
// what the conformance suite compares across widget sets.
struct TAccessibleNode {
  TAccessibleRole Role = TAccessibleRole::Frame;
  std::string Name;
  std::string Description;
  TAccessibleStates States = 0;
  TRect ScreenBounds;
  std::vector<std::string> Actions;
  std::vector<TAccessibleNode> Children;
};

// Object's tree with its bounds moved by the client area's origin on the screen.
TAccessibleNode AccessibleSnapshot(const TAccessible& Object, std::int32_t OriginX, std::int32_t OriginY);

inline TAccessible* TAccessible::FindAccessible(std::uint64_t Wanted) {
  if (Id == Wanted) return this;
  for (std::size_t I = 0, N = AccessibleChildCount(); I < N; ++I)
    if (TAccessible* Child = AccessibleChild(I))
      if (TAccessible* Found = Child->FindAccessible(Wanted)) return Found;
  return nullptr;
}

inline std::size_t TAccessible::AccessibleIndexInParent() const {
  const TAccessible* Parent = AccessibleParent();
  if (!Parent) return 0;
  for (std::size_t I = 0, N = Parent->AccessibleChildCount(); I < N; ++I)
    if (Parent->AccessibleChild(I) == this) return I;
  return 0;
}

inline std::int32_t ClampToInt32(std::int64_t V) {
  return std::int32_t(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX));
}

inline TAccessibleNode AccessibleSnapshot(const TAccessible& Object, std::int32_t OriginX, std::int32_t OriginY) {
  TAccessibleNode Node;
  Node.Role = Object.AccessibleRole();
  Node.Name = Object.AccessibleName();
  Node.Description = Object.AccessibleDescription();
  Node.States = Object.AccessibleStates();
  const TRect B = Object.AccessibleBounds();
  Node.ScreenBounds = {ClampToInt32(std::int64_t(B.Left) + OriginX), ClampToInt32(std::int64_t(B.Top) + OriginY),
                       ClampToInt32(std::int64_t(B.Right) + OriginX), ClampToInt32(std::int64_t(B.Bottom) + OriginY)};
  Node.Actions = Object.AccessibleActions();
  for (std::size_t I = 0, N = Object.AccessibleChildCount(); I < N; ++I)
    if (const TAccessible* Child = Object.AccessibleChild(I))
      Node.Children.push_back(AccessibleSnapshot(*Child, OriginX, OriginY));
  return Node;
}
