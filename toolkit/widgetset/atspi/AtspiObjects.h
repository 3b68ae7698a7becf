#pragma once
// The bridge's objects on the accessibility bus: the interfaces Accessible,
// Component, Action and Application on every object path the bridge names,
// and Cache at /org/a11y/atspi/cache.

#include <systemd/sd-bus.h>

class TAtspiBridge;

inline constexpr const char* AtspiObjectPrefix = "/org/a11y/atspi/accessible";
inline constexpr const char* AtspiRootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* AtspiNullPath = "/org/a11y/atspi/null";
inline constexpr const char* AtspiCachePath = "/org/a11y/atspi/cache";

// Returns a negative errno where sd-bus refuses.
int AddAtspiObjects(sd_bus* Bus, TAtspiBridge& Bridge);
