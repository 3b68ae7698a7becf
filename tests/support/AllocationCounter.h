#pragma once
// Counts the program's heap allocations, and can make chosen ones fail.

#include <cstddef>

std::size_t AllocationCount();
// Blocks allocated with new and not yet deleted: what a leak makes grow.
std::ptrdiff_t LiveAllocations();
// The Nth allocation from now fails (1: the next one).
void FailAllocation(std::size_t Nth);
void FailNextAllocation();
// Every allocation fails while On.
void FailEveryAllocation(bool On);
