/*
 * Opens the two client libraries at run time and fills the tables WaylandClient and Xkb with the
 * addresses of their functions. One string passes through both loaders and ends up naming the
 * first library or function that was not found, which becomes the caller's error text. This has to
 * succeed before anything is called through the tables.
 */
#include "WaylandLibraries.h"

#include <dlfcn.h>

#include "WaylandLibraryCalls.h"
#include "toolkit/widgetset/SystemLibrary.h"

namespace {

// F is deduced from the table's field, so the address is cast to whatever signature the field
// declares; nothing checks it against the library. Only the first missing name is kept, which is
// the one reported.
template <class F>
bool Resolve(void* Handle, F& Function, const char* Name, std::string& Missing) {
  Function = reinterpret_cast<F>(dlsym(Handle, Name));
  if (!Function && Missing.empty()) Missing = Name;
  return Function != nullptr;
}

// Missing must be empty on entry, as the result is read from it at the end rather than from the
// single Resolve calls.
bool LoadClient(std::string& Missing) {
  void* H = OpenSystemLibrary("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!H) return Missing = "libwayland-client.so.0", false;
  TWaylandClientTable& T = WaylandClient;
  Resolve(H, T.DisplayConnect, "wl_display_connect", Missing);
  Resolve(H, T.DisplayDisconnect, "wl_display_disconnect", Missing);
  Resolve(H, T.DisplayGetFd, "wl_display_get_fd", Missing);
  Resolve(H, T.DisplayDispatchPending, "wl_display_dispatch_pending", Missing);
  Resolve(H, T.DisplayPrepareRead, "wl_display_prepare_read", Missing);
  Resolve(H, T.DisplayReadEvents, "wl_display_read_events", Missing);
  Resolve(H, T.DisplayCancelRead, "wl_display_cancel_read", Missing);
  Resolve(H, T.DisplayFlush, "wl_display_flush", Missing);
  Resolve(H, T.DisplayGetError, "wl_display_get_error", Missing);
  Resolve(H, T.DisplayGetProtocolError, "wl_display_get_protocol_error", Missing);
  Resolve(H, T.ProxyAddListener, "wl_proxy_add_listener", Missing);
  Resolve(H, T.ProxySetUserData, "wl_proxy_set_user_data", Missing);
  Resolve(H, T.ProxyGetUserData, "wl_proxy_get_user_data", Missing);
  Resolve(H, T.ProxyGetVersion, "wl_proxy_get_version", Missing);
  Resolve(H, T.ProxyDestroy, "wl_proxy_destroy", Missing);
  Resolve(H, T.ProxyMarshalArrayFlags, "wl_proxy_marshal_array_flags", Missing);
  Resolve(H, T.LogSetHandlerClient, "wl_log_set_handler_client", Missing);
  return Missing.empty();
}

// Runs only after LoadClient has succeeded, so Missing is still empty here.
bool LoadXkb(std::string& Missing) {
  void* H = OpenSystemLibrary("libxkbcommon.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!H) return Missing = "libxkbcommon.so.0", false;
  TXkbTable& T = Xkb;
  Resolve(H, T.ContextNew, "xkb_context_new", Missing);
  Resolve(H, T.ContextUnref, "xkb_context_unref", Missing);
  Resolve(H, T.KeymapNewFromString, "xkb_keymap_new_from_string", Missing);
  Resolve(H, T.KeymapUnref, "xkb_keymap_unref", Missing);
  Resolve(H, T.StateNew, "xkb_state_new", Missing);
  Resolve(H, T.StateUnref, "xkb_state_unref", Missing);
  Resolve(H, T.StateUpdateMask, "xkb_state_update_mask", Missing);
  Resolve(H, T.StateKeyGetOneSym, "xkb_state_key_get_one_sym", Missing);
  return Missing.empty();
}

}  // namespace

// Only success is remembered: after a failure the next call tries again from the start.
bool LoadWaylandLibraries(std::string& Error) {
  static bool Loaded = false;
  if (Loaded) return true;
  std::string Missing;
  if (!LoadClient(Missing) || !LoadXkb(Missing)) {
    Error = "cannot load the Wayland client libraries (" + Missing + ")";
    return false;
  }
  return Loaded = true;
}
