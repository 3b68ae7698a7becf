/*
 * Polls a caller's condition against a steady-clock deadline, so a change of the wall clock
 * neither stretches nor shortens the wait.
 */
#include "WaitUntil.h"

#include <chrono>
#include <thread>

bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Done()) {
    if (std::chrono::steady_clock::now() >= End) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
