// The least any program could do for the cloud's animation on a Wayland
// compositor: every 30 ms it copies the 597 x 60 band from a store of its own
// into a wl_shm buffer the compositor does not hold, attaches it, damages the
// band and commits; no toolkit, no drawing, no input. The Wayland benchmark
// measures it beside the real program as the floor of both processes' CPU.
//   bench_wayland_floor_client   (WAYLAND_DISPLAY names the compositor; prints
//                                 "ready" once the first frame is committed,
//                                 then ticks until killed)
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "XdgShellProtocol.h"

namespace {

// The real program's window and the band's place in it.
constexpr int WindowWidth = 625, WindowHeight = 458;
constexpr int BandLeft = 15, BandTop = 49, BandWidth = 597, BandHeight = 60, StoreHeight = 100;
constexpr long TickNs = 30000000;

struct TState {
  wl_compositor* Compositor = nullptr;
  wl_shm* Shm = nullptr;
  xdg_wm_base* WmBase = nullptr;
  bool Configured = false;
};

struct TBuffer {
  wl_buffer* Buffer = nullptr;
  std::uint32_t* Pixels = nullptr;
  bool Held = false;
};

int Fail(const char* Why) {
  std::fprintf(stderr, "bench_wayland_floor_client: %s\n", Why);
  return 1;
}

void Global(void* Data, wl_registry* R, std::uint32_t Name, const char* Interface, std::uint32_t) {
  auto& S = *static_cast<TState*>(Data);
  if (!std::strcmp(Interface, wl_compositor_interface.name))
    S.Compositor = static_cast<wl_compositor*>(wl_registry_bind(R, Name, &wl_compositor_interface, 4));
  else if (!std::strcmp(Interface, wl_shm_interface.name))
    S.Shm = static_cast<wl_shm*>(wl_registry_bind(R, Name, &wl_shm_interface, 1));
  else if (!std::strcmp(Interface, xdg_wm_base_interface.name))
    S.WmBase = static_cast<xdg_wm_base*>(wl_registry_bind(R, Name, &xdg_wm_base_interface, 1));
}

const wl_registry_listener RegistryListener = {Global, [](void*, wl_registry*, std::uint32_t) {}};
const xdg_wm_base_listener WmBaseListener = {[](void*, xdg_wm_base* B, std::uint32_t S) { xdg_wm_base_pong(B, S); }};
const xdg_surface_listener SurfaceListener = {[](void* Data, xdg_surface* S, std::uint32_t Serial) {
  xdg_surface_ack_configure(S, Serial);
  static_cast<TState*>(Data)->Configured = true;
}};
const xdg_toplevel_listener ToplevelListener = {
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}, [](void*, xdg_toplevel*) {},
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {}, [](void*, xdg_toplevel*, wl_array*) {}};
const wl_buffer_listener BufferListener = {[](void* Data, wl_buffer*) { static_cast<TBuffer*>(Data)->Held = false; }};

// Reads and dispatches what the compositor sent, without waiting.
void TakeEvents(wl_display* D) {
  while (wl_display_prepare_read(D) != 0) wl_display_dispatch_pending(D);
  pollfd P{wl_display_get_fd(D), POLLIN, 0};
  if (poll(&P, 1, 0) > 0)
    wl_display_read_events(D);
  else
    wl_display_cancel_read(D);
  wl_display_dispatch_pending(D);
}

}  // namespace

int main() {
  wl_display* D = wl_display_connect(nullptr);
  if (!D) return Fail("cannot connect to the compositor");
  TState S;
  wl_registry* Registry = wl_display_get_registry(D);
  wl_registry_add_listener(Registry, &RegistryListener, &S);
  wl_display_roundtrip(D);
  if (!S.Compositor || !S.Shm || !S.WmBase) return Fail("the compositor lacks wl_compositor, wl_shm or xdg_wm_base");
  xdg_wm_base_add_listener(S.WmBase, &WmBaseListener, &S);
  wl_surface* Surface = wl_compositor_create_surface(S.Compositor);
  xdg_surface* XdgSurface = xdg_wm_base_get_xdg_surface(S.WmBase, Surface);
  xdg_surface_add_listener(XdgSurface, &SurfaceListener, &S);
  xdg_toplevel* Toplevel = xdg_surface_get_toplevel(XdgSurface);
  xdg_toplevel_add_listener(Toplevel, &ToplevelListener, &S);
  xdg_toplevel_set_app_id(Toplevel, "sky");  // placed where the program is
  xdg_toplevel_set_title(Toplevel, "Floor");
  wl_surface_commit(Surface);
  while (!S.Configured)
    if (wl_display_dispatch(D) < 0) return Fail("the connection ended");

  // Two buffers in one memory file, so that a tick finds one the compositor does not hold.
  const std::size_t Bytes = std::size_t(WindowWidth) * WindowHeight * 4;
  const int Fd = memfd_create("bench-wayland-floor", MFD_CLOEXEC);
  if (Fd < 0 || ftruncate(Fd, off_t(2 * Bytes)) != 0) return Fail("no memory file");
  auto* Memory = static_cast<std::uint32_t*>(mmap(nullptr, 2 * Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0));
  if (Memory == MAP_FAILED) return Fail("cannot map the memory file");
  wl_shm_pool* Pool = wl_shm_create_pool(S.Shm, Fd, int(2 * Bytes));
  TBuffer Buffers[2];
  for (int I = 0; I < 2; ++I) {
    Buffers[I].Pixels = Memory + std::size_t(I) * WindowWidth * WindowHeight;
    Buffers[I].Buffer = wl_shm_pool_create_buffer(Pool, int(std::size_t(I) * Bytes), WindowWidth, WindowHeight,
                                                  WindowWidth * 4, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(Buffers[I].Buffer, &BufferListener, &Buffers[I]);
    std::fill(Buffers[I].Pixels, Buffers[I].Pixels + std::size_t(WindowWidth) * WindowHeight, 0xF0F0F0u);
  }
  wl_surface_attach(Surface, Buffers[0].Buffer, 0, 0);
  wl_surface_damage_buffer(Surface, 0, 0, WindowWidth, WindowHeight);
  wl_surface_commit(Surface);
  Buffers[0].Held = true;
  wl_display_flush(D);

  // A store of the band's background: sky blue, a yellow sun's rows, some white.
  std::vector<std::uint32_t> Store(std::size_t(BandWidth) * StoreHeight, 0x0000FF);
  for (int Y = 0; Y < StoreHeight; ++Y)
    for (int X = 0; X < BandWidth; ++X)
      if ((X - 450) * (X - 450) + (Y - 30) * (Y - 30) < 40 * 40) Store[std::size_t(Y) * BandWidth + X] = 0xFFFF00;
  std::printf("ready\n");
  std::fflush(stdout);

  timespec Next{};
  clock_gettime(CLOCK_MONOTONIC, &Next);
  for (long Tick = 0;; ++Tick) {
    Next.tv_nsec += TickNs;
    if (Next.tv_nsec >= 1000000000) Next.tv_nsec -= 1000000000, ++Next.tv_sec;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &Next, nullptr) != 0) {
    }
    TakeEvents(D);
    TBuffer* B = !Buffers[0].Held ? &Buffers[0] : !Buffers[1].Held ? &Buffers[1] : nullptr;
    if (!B) continue;  // both held: this tick shows nothing new
    for (int Y = 0; Y < BandHeight; ++Y)
      std::memcpy(B->Pixels + std::size_t(BandTop + Y) * WindowWidth + BandLeft, &Store[std::size_t(Y) * BandWidth],
                  BandWidth * 4);
    Store[std::size_t(Tick % BandHeight) * BandWidth] ^= 1;  // no two ticks copy the same pixels
    wl_surface_attach(Surface, B->Buffer, 0, 0);
    wl_surface_damage_buffer(Surface, BandLeft, BandTop, BandWidth, BandHeight);
    wl_surface_commit(Surface);
    B->Held = true;
    if (wl_display_flush(D) < 0) return Fail("the connection ended");
  }
}
