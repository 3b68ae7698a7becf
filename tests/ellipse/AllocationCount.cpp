// Replaces the global allocation functions of the test program with counting ones.
#include "AllocationCount.h"

#include <cstdlib>
#include <new>

static std::size_t Allocations = 0;

std::size_t AllocationCount() { return Allocations; }

void* operator new(std::size_t Size) {
  ++Allocations;
  // A zero-size request asks malloc for one byte, since malloc(0) may return null and that would
  // be taken for running out of memory.
  if (void* P = std::malloc(Size == 0 ? 1 : Size)) return P;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array request is counted once.
void* operator new[](std::size_t Size) { return ::operator new(Size); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
