#pragma once
// sd-bus's functions, from libsystemd loaded when the bridge first needs it:
// a program that finds no bus never maps the library and the libraries it
// brings (some 1 MB resident). Included last by the bridge's sources, it
// makes each sd_bus_... call go through the loaded library.

#include <systemd/sd-bus.h>

#define SKY_SD_BUS_FUNCTIONS(X)                                                                                   \
  X(sd_bus_add_fallback_vtable) X(sd_bus_add_object_vtable) X(sd_bus_call_method_async) X(sd_bus_close)          \
  X(sd_bus_error_set_const) X(sd_bus_get_events) X(sd_bus_get_fd) X(sd_bus_get_timeout) X(sd_bus_get_unique_name) \
  X(sd_bus_is_open) X(sd_bus_is_ready) X(sd_bus_message_append) X(sd_bus_message_append_basic)                    \
  X(sd_bus_message_close_container) X(sd_bus_message_get_path) X(sd_bus_message_is_method_error)                  \
  X(sd_bus_message_new_method_return) X(sd_bus_message_new_signal) X(sd_bus_message_open_container)               \
  X(sd_bus_message_read) X(sd_bus_message_unref) X(sd_bus_new) X(sd_bus_open_user) X(sd_bus_process)             \
  X(sd_bus_reply_method_return) X(sd_bus_send) X(sd_bus_set_address) X(sd_bus_set_bus_client) X(sd_bus_start)    \
  X(sd_bus_unref)

struct TSdBusLibrary {
#define SKY_SD_BUS_POINTER(Name) decltype(&::Name) Name = nullptr;
  SKY_SD_BUS_FUNCTIONS(SKY_SD_BUS_POINTER)
#undef SKY_SD_BUS_POINTER
  // The library's mark of a vtable in its current format (with parameter names).
  const unsigned* VtableFormat = nullptr;
};

// A vtable's first element as SD_BUS_VTABLE_START makes it, but without the
// reference to the library's format mark, which a table made before the
// library is loaded cannot hold: SetVtableFormat puts it in.
#define SKY_SD_BUS_VTABLE_START                                                                                {                                                                                                              .type = _SD_BUS_VTABLE_START, .flags = 0, .x = {                                                               .start = {.element_size = sizeof(sd_bus_vtable), .features = _SD_BUS_VTABLE_PARAM_NAMES,                               .vtable_format_reference = nullptr}                                                              }                                                                                                          }
void SetVtableFormat(sd_bus_vtable* Table);

// Loads libsystemd once; false (and nothing kept) where it or a function is missing.
bool LoadSdBusLibrary();
// Valid once LoadSdBusLibrary has returned true.
const TSdBusLibrary& SdBusLibrary();

#ifndef SKY_SD_BUS_LIBRARY_ITSELF
#define sd_bus_add_fallback_vtable (SdBusLibrary().sd_bus_add_fallback_vtable)
#define sd_bus_add_object_vtable (SdBusLibrary().sd_bus_add_object_vtable)
#define sd_bus_call_method_async (SdBusLibrary().sd_bus_call_method_async)
#define sd_bus_close (SdBusLibrary().sd_bus_close)
#define sd_bus_error_set_const (SdBusLibrary().sd_bus_error_set_const)
#define sd_bus_get_events (SdBusLibrary().sd_bus_get_events)
#define sd_bus_get_fd (SdBusLibrary().sd_bus_get_fd)
#define sd_bus_get_timeout (SdBusLibrary().sd_bus_get_timeout)
#define sd_bus_get_unique_name (SdBusLibrary().sd_bus_get_unique_name)
#define sd_bus_is_open (SdBusLibrary().sd_bus_is_open)
#define sd_bus_is_ready (SdBusLibrary().sd_bus_is_ready)
#define sd_bus_message_append (SdBusLibrary().sd_bus_message_append)
#define sd_bus_message_append_basic (SdBusLibrary().sd_bus_message_append_basic)
#define sd_bus_message_close_container (SdBusLibrary().sd_bus_message_close_container)
#define sd_bus_message_get_path (SdBusLibrary().sd_bus_message_get_path)
#define sd_bus_message_is_method_error (SdBusLibrary().sd_bus_message_is_method_error)
#define sd_bus_message_new_method_return (SdBusLibrary().sd_bus_message_new_method_return)
#define sd_bus_message_new_signal (SdBusLibrary().sd_bus_message_new_signal)
#define sd_bus_message_open_container (SdBusLibrary().sd_bus_message_open_container)
#define sd_bus_message_read (SdBusLibrary().sd_bus_message_read)
#define sd_bus_message_unref (SdBusLibrary().sd_bus_message_unref)
#define sd_bus_new (SdBusLibrary().sd_bus_new)
#define sd_bus_open_user (SdBusLibrary().sd_bus_open_user)
#define sd_bus_process (SdBusLibrary().sd_bus_process)
#define sd_bus_reply_method_return (SdBusLibrary().sd_bus_reply_method_return)
#define sd_bus_send (SdBusLibrary().sd_bus_send)
#define sd_bus_set_address (SdBusLibrary().sd_bus_set_address)
#define sd_bus_set_bus_client (SdBusLibrary().sd_bus_set_bus_client)
#define sd_bus_start (SdBusLibrary().sd_bus_start)
#define sd_bus_unref (SdBusLibrary().sd_bus_unref)
#endif
