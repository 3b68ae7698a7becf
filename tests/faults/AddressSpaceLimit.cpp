// Preloaded into a program under test: limits its address space to
// SKY_TEST_ADDRESS_SPACE_KB once the loader has mapped every library, so the
// limit falls on the program's own start-up and not on the loader's
// reservations (a library aligned to 2 MB briefly reserves twice its size).
#include <sys/resource.h>

#include <cstdlib>

namespace {

__attribute__((constructor)) void LimitAddressSpace() {
  const char* Kb = std::getenv("SKY_TEST_ADDRESS_SPACE_KB");
  if (!Kb) return;
  const rlim_t Bytes = rlim_t(std::strtoull(Kb, nullptr, 10)) * 1024;
  const rlimit Limit{Bytes, Bytes};
  setrlimit(RLIMIT_AS, &Limit);
}

}  // namespace
