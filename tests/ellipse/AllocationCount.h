#pragma once
// Counts the test program's calls of the global operator new.
#include <cstddef>

std::size_t AllocationCount();
