#pragma once
// Polling for a condition that another process brings about.

#include <functional>

// Asks Done every 10 ms until it holds (true) or TimeoutMs has passed (false);
// Done is asked at least once.
bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 5000);
