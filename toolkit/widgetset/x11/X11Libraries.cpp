/*
 * Fills the table X11Calls with function addresses, library by library, and reports the first name
 * that could not be had. A missing library stops the load at once, while a missing function lets
 * the remaining lookups go on and fails it at the end.
 */
#include "X11Libraries.h"

#include <dlfcn.h>

#include "X11LibraryCalls.h"
#include "toolkit/widgetset/SystemLibrary.h"

TX11LibraryCalls X11Calls;

namespace {

template <class F>
void Resolve(void* Handle, F& Function, const char* Name, std::string& Missing) {
  Function = reinterpret_cast<F>(dlsym(Handle, Name));
  // Keeps the first failure only, so later ones do not replace the name that reaches the error
  // text.
  if (!Function && Missing.empty()) Missing = Name;
}

// Lazily bound, as a library the program linked would be: a start-up binds
// only the few functions it calls.
bool Open(const char* Soname, void*& Handle, std::string& Missing) {
  Handle = OpenSystemLibrary(Soname, RTLD_LAZY | RTLD_LOCAL);
  if (Handle) return true;
  if (Missing.empty()) Missing = Soname;
  return false;
}

bool Load(std::string& Missing) {
  TX11LibraryCalls& T = X11Calls;
  void* H = nullptr;
// Uses whatever H holds at that point, so each list must follow the Open of its own library.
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
  // Set only after a full success: a failed load is tried again on the next call.
  static bool Loaded = false;
  if (Loaded) return true;
  std::string Missing;
  if (!Load(Missing)) {
    Error = "cannot load the X11 client libraries (" + Missing + ")";
    return false;
  }
  return Loaded = true;
}
