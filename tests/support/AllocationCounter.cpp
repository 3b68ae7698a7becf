// Replaces the global allocation functions of the test program with counting ones.
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

static std::size_t Allocations = 0;
static std::size_t FailIn = 0;  // counts down to the allocation that fails; 0: none
static bool FailEvery = false;
static std::ptrdiff_t Live = 0;

std::size_t AllocationCount() { return Allocations; }
std::ptrdiff_t LiveAllocations() { return Live; }
void FailAllocation(std::size_t Nth) { FailIn = Nth; }
void FailNextAllocation() { FailAllocation(1); }
void FailEveryAllocation(bool On) { FailEvery = On; }

static void* Allocate(std::size_t Size) noexcept {
  // Failed requests are counted too; Live counts only the blocks handed out.
  ++Allocations;
  // FailAllocation(2) lets one request through (2 to 1) and fails the next (1 to 0); 0 then
  // disarms it. While FailEvery is on, the countdown stands still.
  if (FailEvery || (FailIn != 0 && --FailIn == 0)) return nullptr;
  // malloc(0) may return null, which would look like a failure, while new must give a non-null
  // pointer.
  void* P = std::malloc(Size == 0 ? 1 : Size);
  Live += P != nullptr;
  return P;
}

static void Release(void* P) noexcept {
  // Deleting null is allowed and must not lower the count.
  Live -= P != nullptr;
  std::free(P);
}

void* operator new(std::size_t Size) {
  if (void* P = Allocate(Size)) return P;
  throw std::bad_alloc();
}
// Goes through the operator above, so it is counted once and throws on failure.
void* operator new[](std::size_t Size) { return ::operator new(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void operator delete(void* P) noexcept { Release(P); }
void operator delete[](void* P) noexcept { Release(P); }
void operator delete(void* P, std::size_t) noexcept { Release(P); }
void operator delete[](void* P, std::size_t) noexcept { Release(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { Release(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { Release(P); }
