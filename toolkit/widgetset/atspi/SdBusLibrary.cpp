// Loading libsystemd and looking up the functions the bridge calls.
#define SKY_SD_BUS_LIBRARY_ITSELF
#include "SdBusLibrary.h"

#include <dlfcn.h>

namespace {

// Opens libsystemd at run time and fills one table of function pointers, through which the
// bridge's sd-bus calls go. LoadSdBusLibrary must have returned true before those pointers are
// used or SetVtableFormat is called, since until then they are null.
TSdBusLibrary Library;

}  // namespace

bool LoadSdBusLibrary() {
  // The static's initialiser runs once, so a failed load is remembered and not tried again.
  static const bool Loaded = [] {
    void* Handle = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!Handle) return false;
    // Filled aside, so a missing function leaves Library untouched.
    TSdBusLibrary Found;
    bool Complete = true;
#define SKY_SD_BUS_LOOKUP(Name)                                                        \
  Found.Name = reinterpret_cast<decltype(&::Name)>(dlsym(Handle, #Name));              \
  Complete = Complete && Found.Name != nullptr;
    SKY_SD_BUS_FUNCTIONS(SKY_SD_BUS_LOOKUP)
#undef SKY_SD_BUS_LOOKUP
    Found.VtableFormat = static_cast<const unsigned*>(dlsym(Handle, "sd_bus_object_vtable_format"));
    if (!Complete || !Found.VtableFormat) {
      dlclose(Handle);
      return false;
    }
    Library = Found;
    return true;  // kept loaded: the bridge's buses live until the program ends
  }();
  return Loaded;
}

const TSdBusLibrary& SdBusLibrary() { return Library; }

void SetVtableFormat(sd_bus_vtable* Table) { Table[0].x.start.vtable_format_reference = Library.VtableFormat; }
