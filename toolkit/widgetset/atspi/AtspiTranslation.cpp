// The numbers and names of AT-SPI 2's roles and states (AtspiRole and
// AtspiStateType as the protocol defines them).
#include "AtspiTranslation.h"

// Translates roles and state bits to AT-SPI's numbers and names, and back. Roles go through this
// switch, which AccessibleRoleOf searches in reverse; states go through the table States, which
// the other three functions walk. A role outside the switch gives 67, which AccessibleRoleOf
// answers with none.
TAtspiRole AtspiRole(TAccessibleRole Role) {
  switch (Role) {
    case TAccessibleRole::Frame: return {23, "frame"};
    case TAccessibleRole::Dialog: return {16, "dialog"};
    case TAccessibleRole::PushButton: return {43, "push button"};
    case TAccessibleRole::Canvas: return {6, "canvas"};
    case TAccessibleRole::Label: return {29, "label"};
    case TAccessibleRole::Icon: return {26, "icon"};
  }
  return {67, "unknown"};
}

namespace {

struct TStateName {
  TAccessibleState State;
  std::uint32_t Number;
  std::string_view Name;
};

// asEnabled has two rows, so a change of it yields two events, "enabled" then "sensitive"; reading
// back, either bit alone gives asEnabled.
constexpr TStateName States[] = {
    {asActive, 1, "active"},       {asEnabled, 8, "enabled"},     {asFocusable, 11, "focusable"},
    {asFocused, 12, "focused"},    {asModal, 16, "modal"},        {asMultiLine, 17, "multi-line"},
    {asResizable, 21, "resizable"}, {asEnabled, 24, "sensitive"}, {asShowing, 25, "showing"},
    {asVisible, 30, "visible"},    {asDefault, 39, "is-default"},
};

}  // namespace

std::array<std::uint32_t, 2> AtspiStateSet(TAccessibleStates Set) {
  std::array<std::uint32_t, 2> Words{};
  // For example, is-default (39) becomes bit 7 of word 1; the other rows are below 32 and fall in
  // word 0.
  for (const TStateName& S : States)
    if (Set & S.State) Words[S.Number / 32] |= 1u << (S.Number % 32);
  return Words;
}

std::vector<TAtspiStateChange> AtspiStateChanges(TAccessibleStates Old, TAccessibleStates New) {
  std::vector<TAtspiStateChange> Changes;
  // The exclusive or keeps only the bits that differ; changes come out in table order.
  for (const TStateName& S : States)
    if ((Old ^ New) & S.State) Changes.push_back({S.Name, (New & S.State) != 0});
  return Changes;
}

std::optional<TAccessibleRole> AccessibleRoleOf(std::uint32_t Number) {
  // A role added to the switch must be listed here too, or its number finds nothing.
  for (TAccessibleRole R : {TAccessibleRole::Frame, TAccessibleRole::Dialog, TAccessibleRole::PushButton,
                            TAccessibleRole::Canvas, TAccessibleRole::Label, TAccessibleRole::Icon})
    if (AtspiRole(R).Number == Number) return R;
  return std::nullopt;
}

TAccessibleStates AccessibleStatesOf(const std::array<std::uint32_t, 2>& Words) {
  TAccessibleStates Set = 0;
  for (const TStateName& S : States)
    if (S.Number / 32 < Words.size() && (Words[S.Number / 32] >> (S.Number % 32)) & 1) Set |= S.State;
  return Set;
}
