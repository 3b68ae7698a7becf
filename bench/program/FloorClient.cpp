// The least any program could do for the cloud's animation on an X display:
// every 30 ms it copies the 597 x 60 band from a store of its own into a
// MIT-SHM image and presents it with one XShmPutImage; no toolkit, no drawing,
// no completion event, nothing read back. The program benchmark measures it
// beside the real program as the floor of both processes' CPU.
//   bench_floor_client      (DISPLAY names the server; prints "ready" once the
//                            window is mapped, then ticks until killed)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The real program's window and the band's place in it.
constexpr int WindowWidth = 625, WindowHeight = 458;
constexpr int BandLeft = 15, BandTop = 49, BandWidth = 597, BandHeight = 60, StoreHeight = 100;
constexpr long TickNs = 30000000;

int Fail(const char* Why) {
  std::fprintf(stderr, "bench_floor_client: %s\n", Why);
  return 1;
}

}  // namespace

int main() {
  Display* D = XOpenDisplay(nullptr);
  if (!D) return Fail("cannot open the display");
  if (!XShmQueryExtension(D)) return Fail("the server has no MIT-SHM");
  const int Screen = DefaultScreen(D);
  Visual* Vis = DefaultVisual(D, Screen);
  const int Depth = DefaultDepth(D, Screen);
  XSetWindowAttributes A{};
  A.background_pixel = BlackPixel(D, Screen);
  A.event_mask = ExposureMask;
  const Window W = XCreateWindow(D, RootWindow(D, Screen), 309, 186, WindowWidth, WindowHeight, 0, Depth,
                                 InputOutput, Vis, CWBackPixel | CWEventMask, &A);
  const GC Gc = XCreateGC(D, W, 0, nullptr);

  XShmSegmentInfo Info{};
  XImage* Image = XShmCreateImage(D, Vis, unsigned(Depth), ZPixmap, nullptr, &Info, BandWidth, BandHeight);
  if (!Image || Image->bits_per_pixel != 32) return Fail("no 32-bit shared-memory image");
  Info.shmid = shmget(IPC_PRIVATE, std::size_t(Image->bytes_per_line) * BandHeight, IPC_CREAT | 0600);
  if (Info.shmid < 0) return Fail("no shared memory");
  Info.shmaddr = Image->data = static_cast<char*>(shmat(Info.shmid, nullptr, 0));
  Info.readOnly = True;
  if (!XShmAttach(D, &Info)) return Fail("the server refused the segment");
  XSync(D, False);
  shmctl(Info.shmid, IPC_RMID, nullptr);

  // A store of the band's background: sky blue, a yellow sun's rows, some white.
  std::vector<std::uint32_t> Store(std::size_t(BandWidth) * StoreHeight, 0x0000FF);
  for (int Y = 0; Y < StoreHeight; ++Y)
    for (int X = 0; X < BandWidth; ++X)
      if ((X - 450) * (X - 450) + (Y - 30) * (Y - 30) < 40 * 40) Store[std::size_t(Y) * BandWidth + X] = 0xFFFF00;

  XMapWindow(D, W);
  for (XEvent E;;) {
    XNextEvent(D, &E);
    if (E.type == Expose) break;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  timespec Next{};
  clock_gettime(CLOCK_MONOTONIC, &Next);
  for (long Tick = 0;; ++Tick) {
    Next.tv_nsec += TickNs;
    if (Next.tv_nsec >= 1000000000) Next.tv_nsec -= 1000000000, ++Next.tv_sec;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &Next, nullptr) != 0) {
    }
    for (int Y = 0; Y < BandHeight; ++Y)
      std::memcpy(Image->data + std::ptrdiff_t(Y) * Image->bytes_per_line, &Store[std::size_t(Y) * BandWidth],
                  BandWidth * 4);
    Store[std::size_t(Tick % BandHeight) * BandWidth] ^= 1;  // no two ticks copy the same pixels
    XShmPutImage(D, W, Gc, Image, 0, 0, BandLeft, BandTop, BandWidth, BandHeight, False);
    XFlush(D);
  }
}
