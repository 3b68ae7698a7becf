/*
 * Holds one table of function pointers for each library, and each table is a single global object
 * shared by the loader and the callers. A field is usable only after loading has succeeded.
 */
#pragma once
// The functions of the loaded Wayland client libraries that the program calls
// (through the usual names, WaylandClientCalls.cpp and XkbCalls.cpp), filled
// by LoadWaylandLibraries.

#include <wayland-client-core.h>
#include <xkbcommon/xkbcommon.h>

// The addresses come from dlsym without a type, so a signature that differs from the library's
// compiles and fails only when called. A new field also needs its Resolve line in LoadClient, or
// it is never filled.
struct TWaylandClientTable {
  wl_display* (*DisplayConnect)(const char*);
  void (*DisplayDisconnect)(wl_display*);
  int (*DisplayGetFd)(wl_display*);
  int (*DisplayDispatchPending)(wl_display*);
  int (*DisplayPrepareRead)(wl_display*);
  int (*DisplayReadEvents)(wl_display*);
  void (*DisplayCancelRead)(wl_display*);
  int (*DisplayFlush)(wl_display*);
  int (*DisplayGetError)(wl_display*);
  uint32_t (*DisplayGetProtocolError)(wl_display*, const wl_interface**, uint32_t*);
  int (*ProxyAddListener)(wl_proxy*, void (**)(void), void*);
  void (*ProxySetUserData)(wl_proxy*, void*);
  void* (*ProxyGetUserData)(wl_proxy*);
  uint32_t (*ProxyGetVersion)(wl_proxy*);
  void (*ProxyDestroy)(wl_proxy*);
  // Takes the request's arguments as an array, because C and C++ cannot pass a variadic argument
  // list on to another variadic function.
  wl_proxy* (*ProxyMarshalArrayFlags)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t, wl_argument*);
  void (*LogSetHandlerClient)(wl_log_func_t);
};
extern TWaylandClientTable WaylandClient;

// The same rules hold as for the table above; these fields are filled in LoadXkb.
struct TXkbTable {
  xkb_context* (*ContextNew)(xkb_context_flags);
  void (*ContextUnref)(xkb_context*);
  xkb_keymap* (*KeymapNewFromString)(xkb_context*, const char*, xkb_keymap_format, xkb_keymap_compile_flags);
  void (*KeymapUnref)(xkb_keymap*);
  xkb_state* (*StateNew)(xkb_keymap*);
  void (*StateUnref)(xkb_state*);
  xkb_state_component (*StateUpdateMask)(xkb_state*, xkb_mod_mask_t, xkb_mod_mask_t, xkb_mod_mask_t,
                                         xkb_layout_index_t, xkb_layout_index_t, xkb_layout_index_t);
  xkb_keysym_t (*StateKeyGetOneSym)(xkb_state*, xkb_keycode_t);
};
extern TXkbTable Xkb;

// Notes the interface of an object the library made (the display).
void RememberWaylandObject(const void* Proxy, const wl_interface* Interface);
