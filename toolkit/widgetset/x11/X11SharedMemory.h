#pragma once
// Memory that the server reads images from directly. Where the server takes a
// descriptor (MIT-SHM 1.2 over a local socket) it is an anonymous memory file
// handed over the connection, so no System V segment exists at all; otherwise
// it is a System V segment marked for removal before the server is asked to
// attach it. Either way it lives only as long as a process maps it, so no
// death of the program or the server leaves any of it behind.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

#include "X11Context.h"

struct TX11SharedMemory {
  XShmSegmentInfo Info{};  // what Xlib's shared-memory requests are given
  std::size_t Bytes = 0;
  bool FromDescriptor = false;
};

// Maps Bytes of shared memory into M and has the server attach it, for
// reading only unless Writable. False when there is none: the memory could not
// be had, or the server cannot reach ours (then shared memory is not tried
// again on this connection).
bool AttachSharedMemory(TX11Context& C, std::size_t Bytes, TX11SharedMemory& M, bool Writable = false);
// Has the server let go of an attached M and unmaps it.
void DetachSharedMemory(TX11Context& C, TX11SharedMemory& M);
