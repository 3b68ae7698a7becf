/*
 * Finds out whether a compositor can be reached by making a plain socket connection and closing it
 * at once, without using the client libraries. WAYLAND_SOCKET goes first, and when it is set but
 * unusable the answer is no, without a look at WAYLAND_DISPLAY.
 */
#include "WaylandWidgetSet.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "WaylandSocketPath.h"

TReach WaylandReach() {
  const char* Socket = std::getenv("WAYLAND_SOCKET");
  if (Socket && *Socket) {  // a connection handed over: taken when started, if it is one
    char* End = nullptr;
    const long Fd = std::strtol(Socket, &End, 10);
    struct stat S {};
    // The text must be a number to its end, so "12x" fails, and the upper bound keeps the cast to
    // int from changing the value. The descriptor is only examined and stays open for the start.
    if (*End == '\0' && Fd >= 0 && Fd <= 0x7FFFFFFF && fstat(int(Fd), &S) == 0 && S_ISSOCK(S.st_mode))
      return {true, {}};
    return {false, "WAYLAND_SOCKET names no connection"};
  }
  const char* Name = std::getenv("WAYLAND_DISPLAY");
  if (!Name || !*Name) return {false, "WAYLAND_DISPLAY is not set"};
  std::string Path, Why;
  if (!WaylandSocketPath(Name, Path, Why)) return {false, Why};
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  // The copy includes the terminating zero and fits, as WaylandSocketPath refuses longer paths.
  std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
  const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Fd < 0) return {false, "no socket for the Wayland compositor: " + std::string(std::strerror(errno))};
  const bool Connected = connect(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0;
  // Saved first, since close may change errno.
  const int Error = errno;
  close(Fd);
  if (Connected) return {true, {}};
  return {false, "the Wayland compositor at \"" + PrintableWaylandName(Path) + "\" refused the connection (" + std::strerror(Error) + ")"};
}
