#pragma once
// Counts the program's heap allocations, and can make the next one fail.

#include <cstddef>

std::size_t AllocationCount();
void FailNextAllocation();
