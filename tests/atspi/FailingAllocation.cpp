// Preloaded into the program under test: the first SKY_TEST_FAIL_COUNT
// allocations of exactly SKY_TEST_FAIL_BYTES bytes fail, as when memory runs
// out at that moment (the press's background store, say), and nothing else.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t Size);

namespace {

std::size_t Bytes() {
  static const std::size_t Value = [] {
    const char* Text = std::getenv("SKY_TEST_FAIL_BYTES");
    return Text ? std::size_t(std::strtoull(Text, nullptr, 10)) : 0;
  }();
  return Value;
}

long Remaining() {
  static long Value = [] {
    const char* Text = std::getenv("SKY_TEST_FAIL_COUNT");
    return Text ? std::strtol(Text, nullptr, 10) : 1;
  }();
  return Value;
}

long Failed = 0;

}  // namespace

extern "C" void* malloc(std::size_t Size) {
  if (Size != 0 && Size == Bytes() && Failed < Remaining()) {
    ++Failed;
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(Size);
}
