#pragma once
// The accessible model in AT-SPI 2's terms: role numbers and names, the state
// set's two words, and the names of states in state-changed events.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/widgetset/Accessible.h"

struct TAtspiRole {
  std::uint32_t Number;
  std::string_view Name;
};
TAtspiRole AtspiRole(TAccessibleRole Role);

// AT-SPI's state numbers of the states in States, as the two 32-bit words of
// GetState (state N is bit N % 32 of word N / 32). Enabled also sets sensitive.
std::array<std::uint32_t, 2> AtspiStateSet(TAccessibleStates States);

// The other way, for a client: the role a number names (none for a role the
// model has not), and the states a state set holds.
std::optional<TAccessibleRole> AccessibleRoleOf(std::uint32_t Number);
TAccessibleStates AccessibleStatesOf(const std::array<std::uint32_t, 2>& Words);

// One state that differs between Old and New, as a state-changed event names it.
struct TAtspiStateChange {
  std::string_view Name;  // e.g. "focused"
  bool Now;
  friend bool operator==(const TAtspiStateChange&, const TAtspiStateChange&) = default;
};
std::vector<TAtspiStateChange> AtspiStateChanges(TAccessibleStates Old, TAccessibleStates New);

// AT-SPI's application role, and the coordinate types of the Component interface.
inline constexpr std::uint32_t AtspiApplicationRole = 75;
enum class TAtspiCoords : std::uint32_t { Screen = 0, Window = 1, Parent = 2 };
