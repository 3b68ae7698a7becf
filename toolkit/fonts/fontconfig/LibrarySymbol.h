#pragma once
// Calls into a library loaded with dlopen, looked up by name.

#include <dlfcn.h>

// Sets Function to the symbol Name of the loaded library Handle; false when it
// has none.
template <class F>
bool LoadSymbol(void* Handle, F& Function, const char* Name) {
  Function = reinterpret_cast<F>(dlsym(Handle, Name));
  return Function != nullptr;
}
