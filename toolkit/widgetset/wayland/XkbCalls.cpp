// libxkbcommon's functions as the program calls them, passed on to the
// library loaded by LoadWaylandLibraries.
#include <xkbcommon/xkbcommon.h>

#include "WaylandLibraryCalls.h"

// The wrappers call through this table without testing its pointers, so it must be filled before
// the first of them is used.
TXkbTable Xkb;

extern "C" {

// C linkage and the header's own signatures let callers use these names as if the library were
// linked in.
xkb_context* xkb_context_new(xkb_context_flags Flags) { return Xkb.ContextNew(Flags); }
void xkb_context_unref(xkb_context* C) { Xkb.ContextUnref(C); }
xkb_keymap* xkb_keymap_new_from_string(xkb_context* C, const char* Text, xkb_keymap_format Format,
                                       xkb_keymap_compile_flags Flags) {
  return Xkb.KeymapNewFromString(C, Text, Format, Flags);
}
void xkb_keymap_unref(xkb_keymap* K) { Xkb.KeymapUnref(K); }
xkb_state* xkb_state_new(xkb_keymap* K) { return Xkb.StateNew(K); }
void xkb_state_unref(xkb_state* S) { Xkb.StateUnref(S); }
xkb_state_component xkb_state_update_mask(xkb_state* S, xkb_mod_mask_t Depressed, xkb_mod_mask_t Latched,
                                          xkb_mod_mask_t Locked, xkb_layout_index_t DepressedLayout,
                                          xkb_layout_index_t LatchedLayout, xkb_layout_index_t LockedLayout) {
  return Xkb.StateUpdateMask(S, Depressed, Latched, Locked, DepressedLayout, LatchedLayout, LockedLayout);
}
// Key is passed on unchanged. It is an XKB keycode, which on Wayland is the kernel's code plus 8:
// the A key, 30, must arrive as 38.
xkb_keysym_t xkb_state_key_get_one_sym(xkb_state* S, xkb_keycode_t Key) { return Xkb.StateKeyGetOneSym(S, Key); }

}  // extern "C"
