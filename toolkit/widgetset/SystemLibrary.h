#pragma once
// A system library a Linux widget set needs, loaded when the widget set starts.

// dlopen(Soname, Mode); null when the library cannot be loaded. One that cannot
// be mapped for want of address space ends the process as out of memory
// (ExitOutOfMemory): the loader reports a lack of room and a refusal (a
// library missing, a mount without exec) alike.
void* OpenSystemLibrary(const char* Soname, int Mode);
