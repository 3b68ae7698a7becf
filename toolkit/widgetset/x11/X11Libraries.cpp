#include "X11Libraries.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>

#include "X11LibraryCalls.h"
#include "toolkit/base/OutOfMemory.h"

TX11LibraryCalls X11Calls;

namespace {

template <class F>
void Resolve(void* Handle, F& Function, const char* Name, std::string& Missing) {
  Function = reinterpret_cast<F>(dlsym(Handle, Name));
  if (!Function && Missing.empty()) Missing = Name;
}

// Whether the address space is (nearly) used up: the loader says only that
// it could not map a library, which a lack of room and a refusal (a mount
// without exec) say alike. The libraries take a few megabytes in all, so room
// for 8 MB means the refusal.
bool AddressSpaceUsedUp() {
  constexpr std::size_t Room = std::size_t(8) << 20;
  void* P = mmap(nullptr, Room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (P == MAP_FAILED) return errno == ENOMEM;
  munmap(P, Room);
  return false;
}

// Lazily bound, as a library the program linked would be: a start-up binds
// only the few functions it calls. One that cannot be mapped for want of
// room is the program's running out of memory at start-up, not a library
// missing.
bool Open(const char* Soname, void*& Handle, std::string& Missing) {
  Handle = dlopen(Soname, RTLD_LAZY | RTLD_LOCAL);
  if (Handle) return true;
  if (AddressSpaceUsedUp()) ExitOutOfMemory();
  if (Missing.empty()) Missing = Soname;
  return false;
}

bool Load(std::string& Missing) {
  TX11LibraryCalls& T = X11Calls;
  void* H = nullptr;
#define SKY_X11_RESOLVE(Name) Resolve(H, T.Name, #Name, Missing);
  if (!Open("libX11.so.6", H, Missing)) return false;
  SKY_XLIB_CALLS(SKY_X11_RESOLVE)
  if (!Open("libXext.so.6", H, Missing)) return false;
  SKY_XEXT_CALLS(SKY_X11_RESOLVE)
  if (!Open("libX11-xcb.so.1", H, Missing)) return false;
  SKY_XLIB_XCB_CALLS(SKY_X11_RESOLVE)
  if (!Open("libxcb.so.1", H, Missing)) return false;
  SKY_XCB_CALLS(SKY_X11_RESOLVE)
  if (!Open("libxcb-shm.so.0", H, Missing)) return false;
  SKY_XCB_SHM_CALLS(SKY_X11_RESOLVE)
#undef SKY_X11_RESOLVE
  return Missing.empty();
}

}  // namespace

bool LoadX11Libraries(std::string& Error) {
  static bool Loaded = false;
  if (Loaded) return true;
  std::string Missing;
  if (!Load(Missing)) {
    Error = "cannot load the X11 client libraries (" + Missing + ")";
    return false;
  }
  return Loaded = true;
}
