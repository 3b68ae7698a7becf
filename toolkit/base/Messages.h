#pragma once
// The platform's messages for the resources it refuses, as the errors carry them.

#include <string>

// An off-screen image was refused its drawing context.
inline constexpr const char* SCannotDraw = "Canvas does not allow drawing";
// A timer was refused a system timer.
inline constexpr const char* SNoTimers = "No timers available";
// A control was refused a drawing context over its window; formatted with the
// control's name and class name.
std::string ErrorCreatingDeviceContext(const std::string& Name, const std::string& ClassName);
