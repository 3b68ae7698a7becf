// Preloaded into a program under test: from the SKY_TEST_FAIL_ALLOCATION_FROM-th
// call of malloc, calloc, realloc or the aligned allocations on, every one
// fails, as on a machine whose memory has run out for good.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {

unsigned long FailFrom = 0;  // 0: none fails
unsigned long Calls = 0;

__attribute__((constructor)) void ReadFailFrom() {
  if (const char* N = std::getenv("SKY_TEST_FAIL_ALLOCATION_FROM")) FailFrom = std::strtoul(N, nullptr, 10);
}

bool Fails() {
  ++Calls;
  if (FailFrom == 0 || Calls < FailFrom) return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" {
void* malloc(std::size_t Size) { return Fails() ? nullptr : __libc_malloc(Size); }
void* calloc(std::size_t Count, std::size_t Size) { return Fails() ? nullptr : __libc_calloc(Count, Size); }
void* realloc(void* Old, std::size_t Size) { return Fails() ? nullptr : __libc_realloc(Old, Size); }
void* memalign(std::size_t Alignment, std::size_t Size) {
  return Fails() ? nullptr : __libc_memalign(Alignment, Size);
}
void* aligned_alloc(std::size_t Alignment, std::size_t Size) { return memalign(Alignment, Size); }
int posix_memalign(void** Out, std::size_t Alignment, std::size_t Size) {
  void* P = memalign(Alignment, Size);
  if (!P) return ENOMEM;
  *Out = P;
  return 0;
}
}
