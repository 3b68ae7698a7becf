/*
 * Reserves inaccessible address space in the constructor and gives it back in the destructor; a
 * null Address means nothing was reserved.
 */
#include "AddressSpaceHold.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

// At least 1 byte, as a zero length is refused.
TAddressSpaceHold::TAddressSpaceHold(std::size_t Bytes) : Size(std::max<std::size_t>(Bytes, 1)) {
#ifdef _WIN32
  Address = VirtualAlloc(nullptr, Size, MEM_RESERVE, PAGE_NOACCESS);
#else
  void* Mapped = mmap(nullptr, Size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  Address = Mapped == MAP_FAILED ? nullptr : Mapped;
#endif
}

TAddressSpaceHold::~TAddressSpaceHold() {
  if (!Address) return;
#ifdef _WIN32
  VirtualFree(Address, 0, MEM_RELEASE);
#else
  munmap(Address, Size);
#endif
}
