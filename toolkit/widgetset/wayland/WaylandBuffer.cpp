/*
 * Makes pixel memory that this process and the compositor share, and wraps it as both a wl_buffer
 * and a drawable surface. The constructor goes from memory file to mapping to pool to buffer, and
 * a failed system call on the way to the mapping ends the process. After that, HandOver and the
 * compositor's release event switch the buffer between held and free.
 */
#include "WaylandBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

void TWaylandBuffer::Release(void* Data, wl_buffer*) {
  auto* B = static_cast<TWaylandBuffer*>(Data);
  // Cleared before the callback, so that the callback already finds the buffer free.
  B->IsHeld = false;
  if (B->Released) B->Released(B->ReleasedData);
}

TWaylandBuffer::TWaylandBuffer(TWaylandContext& C, std::int32_t Width, std::int32_t Height) {
  static const wl_buffer_listener Listener = {Release};
  // In bytes, four to a pixel, while Surface.Stride below counts pixels: 100 x 50 gives a Stride
  // of 400, 20000 Bytes and a Surface.Stride of 100.
  const std::int32_t Stride = Width * 4;
  Bytes = std::size_t(Stride) * std::size_t(Height);
  const auto Fail = [&](const char* Step) {
    WaylandFail("cannot make a " + std::to_string(Width) + " x " + std::to_string(Height) +
                " buffer for the Wayland compositor: " + Step + ": " + std::strerror(errno));
  };
  // A memory file without a name: nothing of it outlives the process.
  const int Fd = memfd_create("sky-wayland-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (Fd < 0) Fail("memfd_create");
  if (ftruncate(Fd, off_t(Bytes)) != 0) {
    close(Fd);
    Fail("ftruncate");
  }
  Memory = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
  if (Memory == MAP_FAILED) {
    close(Fd);
    Fail("mmap");
  }
  // The compositor may not shrink it under our mapping.
  fcntl(Fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
  wl_shm_pool* Pool = wl_shm_create_pool(C.Shm, Fd, std::int32_t(Bytes));
  Buffer = wl_shm_pool_create_buffer(Pool, 0, Width, Height, Stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive and the mapping does not need the descriptor, so both
  // can go now.
  wl_shm_pool_destroy(Pool);
  close(Fd);
  wl_buffer_add_listener(Buffer, &Listener, this);
  Surface.Bits = static_cast<TPixel*>(Memory);
  Surface.Width = Width;
  Surface.Height = Height;
  Surface.Stride = Width;
}

TWaylandBuffer::~TWaylandBuffer() {
  if (Buffer) wl_buffer_destroy(Buffer);
  if (Memory) munmap(Memory, Bytes);
}
