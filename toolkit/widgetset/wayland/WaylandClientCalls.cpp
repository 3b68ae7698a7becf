// libwayland-client's functions as the program and the generated protocol code
// call them, passed on to the library loaded by LoadWaylandLibraries. A
// request's arguments come as a variable list, which the library takes only
// as an array: they are read off by the request's signature, found through
// the interface each object was made with.
#include "WaylandCoreProtocol.h"

#include <cstdarg>
#include <cstdlib>
#include <cstdint>
#include <utility>
#include <vector>

#include "WaylandLibraryCalls.h"

TWaylandClientTable WaylandClient;

namespace {

// The most arguments a request of the protocol carries (the library's own limit).
constexpr int MaxArguments = 20;

// The interface of every object the program made (its requests' signatures);
// never freed, since objects go as late as the program's static destructors.
using TInterfaces = std::vector<std::pair<const wl_proxy*, const wl_interface*>>;
TInterfaces& Interfaces = *new TInterfaces;

const wl_interface* InterfaceOf(const wl_proxy* Proxy) {
  for (const auto& [P, I] : Interfaces)
    if (P == Proxy) return I;
  return nullptr;
}

void Forget(const wl_proxy* Proxy) {
  for (auto& Entry : Interfaces)
    if (Entry.first == Proxy) {
      Entry = Interfaces.back();
      Interfaces.pop_back();
      return;
    }
}

}  // namespace

void RememberWaylandObject(const void* Proxy, const wl_interface* Interface) {
  Interfaces.emplace_back(static_cast<const wl_proxy*>(Proxy), Interface);
}

extern "C" {

wl_display* wl_display_connect(const char* Name) {
  wl_display* D = WaylandClient.DisplayConnect(Name);
  if (D) RememberWaylandObject(D, &wl_display_interface);
  return D;
}
void wl_display_disconnect(wl_display* D) {
  Forget(reinterpret_cast<wl_proxy*>(D));
  WaylandClient.DisplayDisconnect(D);
}
int wl_display_get_fd(wl_display* D) { return WaylandClient.DisplayGetFd(D); }
int wl_display_dispatch_pending(wl_display* D) { return WaylandClient.DisplayDispatchPending(D); }
int wl_display_prepare_read(wl_display* D) { return WaylandClient.DisplayPrepareRead(D); }
int wl_display_read_events(wl_display* D) { return WaylandClient.DisplayReadEvents(D); }
void wl_display_cancel_read(wl_display* D) { WaylandClient.DisplayCancelRead(D); }
int wl_display_flush(wl_display* D) { return WaylandClient.DisplayFlush(D); }
int wl_display_get_error(wl_display* D) { return WaylandClient.DisplayGetError(D); }
uint32_t wl_display_get_protocol_error(wl_display* D, const wl_interface** Interface, uint32_t* Id) {
  return WaylandClient.DisplayGetProtocolError(D, Interface, Id);
}
void wl_log_set_handler_client(wl_log_func_t Handler) { WaylandClient.LogSetHandlerClient(Handler); }

int wl_proxy_add_listener(wl_proxy* P, void (**Implementation)(void), void* Data) {
  return WaylandClient.ProxyAddListener(P, Implementation, Data);
}
void wl_proxy_set_user_data(wl_proxy* P, void* Data) { WaylandClient.ProxySetUserData(P, Data); }
void* wl_proxy_get_user_data(wl_proxy* P) { return WaylandClient.ProxyGetUserData(P); }
uint32_t wl_proxy_get_version(wl_proxy* P) { return WaylandClient.ProxyGetVersion(P); }
void wl_proxy_destroy(wl_proxy* P) {
  Forget(P);
  WaylandClient.ProxyDestroy(P);
}

wl_proxy* wl_proxy_marshal_flags(wl_proxy* P, uint32_t Opcode, const wl_interface* Made, uint32_t Version,
                                 uint32_t Flags, ...) {
  const wl_interface* Own = InterfaceOf(P);
  if (!Own) std::abort();  // an object the program did not make: a fault of its own
  wl_argument Args[MaxArguments]{};
  int Count = 0;
  va_list List;
  va_start(List, Flags);
  for (const char* S = Own->methods[Opcode].signature; *S && Count < MaxArguments; ++S) {
    wl_argument& A = Args[Count];
    switch (*S) {
      case 'i': A.i = va_arg(List, int32_t); break;
      case 'u': A.u = va_arg(List, uint32_t); break;
      case 'f': A.f = va_arg(List, wl_fixed_t); break;
      case 's': A.s = va_arg(List, const char*); break;
      case 'o': A.o = va_arg(List, wl_object*); break;
      case 'n': va_arg(List, void*); A.n = 0; break;  // the library assigns the new object's id
      case 'a': A.a = va_arg(List, wl_array*); break;
      case 'h': A.h = va_arg(List, int32_t); break;
      default: continue;  // '?' (nullable) and the version a request came with
    }
    ++Count;
  }
  va_end(List);
  if (Flags & WL_MARSHAL_FLAG_DESTROY) Forget(P);
  wl_proxy* New = WaylandClient.ProxyMarshalArrayFlags(P, Opcode, Made, Version, Flags, Args);
  if (New) RememberWaylandObject(New, Made);
  return New;
}

}  // extern "C"
