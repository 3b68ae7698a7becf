#include "X11SharedMemory.h"

#include <X11/Xlib-xcb.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "X11Errors.h"

namespace {

using TTransport = TX11Context::TShmTransport;

// Descriptors travel only over a local socket, and the server takes them from
// MIT-SHM 1.2 on.
TTransport ChooseTransport(Display* D) {
  int Major = 0, Minor = 0;
  Bool Pixmaps = False;
  if (!XShmQueryVersion(D, &Major, &Minor, &Pixmaps) || (Major == 1 && Minor < 2) || Major < 1)
    return TTransport::SystemV;
  sockaddr_storage Address{};
  socklen_t Length = sizeof Address;
  if (getsockname(ConnectionNumber(D), reinterpret_cast<sockaddr*>(&Address), &Length) != 0 ||
      Address.ss_family != AF_UNIX)
    return TTransport::SystemV;
  return TTransport::Descriptor;
}

// An anonymous memory file, mapped here and handed to the server, which maps
// it too. It has no name anywhere, so it goes with the last mapping.
// Where this process may have no memory file (a seccomp filter refuses them)
// or none of this size (beyond the file-size limit), a System V segment may
// still be had.
enum class TOutcome { Attached, NoMemory, Refused, Forbidden, TooLarge };

TOutcome AttachDescriptor(TX11Context& C, std::size_t Bytes, TX11SharedMemory& M, bool Writable) {
  const int Fd = memfd_create("framebuffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (Fd < 0) return errno == ENOMEM || errno == EMFILE || errno == ENFILE ? TOutcome::NoMemory : TOutcome::Forbidden;
  if (ftruncate(Fd, off_t(Bytes)) != 0) {
    const TOutcome Outcome = errno == EFBIG ? TOutcome::TooLarge : TOutcome::NoMemory;
    close(Fd);
    return Outcome;
  }
  // The size is fixed, so the server's mapping can never lose its pages.
  fcntl(Fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
  void* Address = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
  if (Address == MAP_FAILED) {
    close(Fd);
    return TOutcome::NoMemory;
  }
  xcb_connection_t* X = XGetXCBConnection(C.Dpy);
  const xcb_shm_seg_t Segment = xcb_generate_id(X);
  // The connection owns Fd from here on and closes it once it is sent.
  xcb_generic_error_t* Error = xcb_request_check(X, xcb_shm_attach_fd_checked(X, Segment, Fd, Writable ? 0 : 1));
  if (Error) {
    std::free(Error);
    munmap(Address, Bytes);
    return TOutcome::Refused;
  }
  M.Info.shmseg = Segment;
  M.Info.shmid = -1;
  M.Info.shmaddr = static_cast<char*>(Address);
  M.Info.readOnly = Writable ? False : True;
  M.Bytes = Bytes;
  M.FromDescriptor = true;
  return TOutcome::Attached;
}

// Linux lets the server attach a segment already marked for removal while we
// still have it attached, so it is marked before the server hears of it and
// goes with the last detachment. Only a death between shmget and shmctl, a
// few instructions apart with no request in between, could leave it.
TOutcome AttachSystemV(TX11Context& C, std::size_t Bytes, TX11SharedMemory& M, bool Writable) {
  const int Id = shmget(IPC_PRIVATE, Bytes, IPC_CREAT | 0600);
  if (Id < 0) return TOutcome::NoMemory;
  void* Address = shmat(Id, nullptr, 0);
  shmctl(Id, IPC_RMID, nullptr);
  if (Address == reinterpret_cast<void*>(-1)) return TOutcome::NoMemory;
  M.Info.shmid = Id;
  M.Info.shmaddr = static_cast<char*>(Address);
  M.Info.readOnly = Writable ? False : True;
  BeginErrorTrap(C.Dpy);
  XShmAttach(C.Dpy, &M.Info);
  if (EndErrorTrap(C.Dpy) != 0) {
    shmdt(Address);
    M.Info = {};
    return TOutcome::Refused;
  }
  M.Bytes = Bytes;
  M.FromDescriptor = false;
  return TOutcome::Attached;
}

}  // namespace

bool AttachSharedMemory(TX11Context& C, std::size_t Bytes, TX11SharedMemory& M, bool Writable) {
  if (!C.ShmAvailable || Bytes == 0) return false;
  if (C.ShmTransport == TTransport::Unsettled) C.ShmTransport = ChooseTransport(C.Dpy);
  if (C.ShmTransport == TTransport::Descriptor) {
    const TOutcome Outcome = AttachDescriptor(C, Bytes, M, Writable);
    if (Outcome == TOutcome::Attached || Outcome == TOutcome::NoMemory) return Outcome == TOutcome::Attached;
    // The descriptor never reached the server, or memory files are refused
    // here: System V segments from now on. One beyond the file-size limit
    // tries a segment this time only.
    if (Outcome != TOutcome::TooLarge) C.ShmTransport = TTransport::SystemV;
  }
  const TOutcome Outcome = AttachSystemV(C, Bytes, M, Writable);
  if (Outcome == TOutcome::Refused) {
    // The server cannot reach our memory (another host or namespace): stop trying.
    C.ShmAvailable = false;
    std::fprintf(stderr, "%s: the X server refused shared memory; presenting without it\n", ProgramName());
  }
  return Outcome == TOutcome::Attached;
}

void DetachSharedMemory(TX11Context& C, TX11SharedMemory& M) {
  if (!M.Info.shmaddr) return;
  XShmDetach(C.Dpy, &M.Info);
  if (M.FromDescriptor)
    munmap(M.Info.shmaddr, M.Bytes);
  else
    shmdt(M.Info.shmaddr);
  M = {};
}
