#include "SystemLibrary.h"

#include <dlfcn.h>

#include <cstddef>

#include "toolkit/base/AddressSpaceHold.h"
#include "toolkit/base/OutOfMemory.h"

namespace {

// The libraries take a few megabytes in all: with room for 8 MB left, the
// loader refused for another reason.
constexpr std::size_t RoomForLibraries = std::size_t(8) << 20;

}  // namespace

void* OpenSystemLibrary(const char* Soname, int Mode) {
  if (void* Handle = dlopen(Soname, Mode)) return Handle;
  if (!TAddressSpaceHold(RoomForLibraries).Held()) ExitOutOfMemory();
  return nullptr;
}
