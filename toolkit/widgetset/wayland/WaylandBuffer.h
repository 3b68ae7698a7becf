#pragma once
// One wl_shm buffer in a memory file of its own, mapped here, with what the
// compositor holds: it is written only between its release and the next
// commit that hands it over.

#include <cstdint>

#include "WaylandContext.h"
#include "toolkit/graphics/PixelSurface.h"

class TWaylandBuffer {
 public:
  // A buffer that cannot be made ends the process with one line.
  TWaylandBuffer(TWaylandContext& Context, std::int32_t Width, std::int32_t Height);
  ~TWaylandBuffer();
  TWaylandBuffer(const TWaylandBuffer&) = delete;
  TWaylandBuffer& operator=(const TWaylandBuffer&) = delete;

  const TPixelSurface& Pixels() const { return Surface; }
  wl_buffer* Handle() const { return Buffer; }
  bool Held() const { return IsHeld; }
  // Attached and committed: the compositor holds it until its release.
  void HandOver() { IsHeld = true; }
  // What was presented since this buffer was last written: copied into it
  // with the next present it takes.
  TRect Stale;

  // Called when the compositor lets the buffer go.
  void (*Released)(void* Data) = nullptr;
  void* ReleasedData = nullptr;

 private:
  static void Release(void* Data, wl_buffer*);

  wl_buffer* Buffer = nullptr;
  void* Memory = nullptr;
  std::size_t Bytes = 0;
  TPixelSurface Surface;
  bool IsHeld = false;
};
