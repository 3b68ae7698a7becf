#pragma once
// Which of a platform's key presses and releases a window reports as KeyDown
// and KeyUp (see TWindowEvent): the one rule every widget set applies.

#include <bitset>
#include <cstddef>

// Keys by the platform's key code below N: those held on the keyboard (shared
// by every window it types into) and those that went down in one window since
// it last got the focus.
template <std::size_t N>
struct TKeyRule {
  std::bitset<N>& Held;
  std::bitset<N>& Down;

  // A press is a KeyDown unless the key is held already: a repeat, or a key
  // held since before the window got the focus.
  bool Press(std::size_t Code) {
    if (Code >= N || Held[Code]) return false;
    Held[Code] = true;
    Down[Code] = true;
    return true;
  }
  // A release is a KeyUp only for a key that went down in this window since
  // the focus came.
  bool Release(std::size_t Code) {
    if (Code >= N) return false;
    Held[Code] = false;
    if (!Down[Code]) return false;
    Down[Code] = false;
    return true;
  }
  // The focus left: no key counts as down in the window any more.
  void FocusLost() { Down.reset(); }
};
