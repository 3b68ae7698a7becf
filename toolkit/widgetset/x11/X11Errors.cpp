#include "X11Errors.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

std::string ConnectedDisplay;
int ConnectingFd = -1;  // while connecting: where the line goes
bool Trapping = false;
int TrappedCode = 0;

// A kind of error and how often it came. Past the table's end every further
// kind counts in its last entry.
struct TErrorKind {
  unsigned char Code = 0, Request = 0;
  int Minor = 0;
  unsigned long Count = 0;
};
constexpr int KindSlots = 32;
TErrorKind Kinds[KindSlots];
int KindsUsed = 0;

TErrorKind& KindOf(const XErrorEvent& E) {
  for (int I = 0; I < KindsUsed; ++I)
    if (Kinds[I].Code == E.error_code && Kinds[I].Request == E.request_code && Kinds[I].Minor == E.minor_code)
      return Kinds[I];
  if (KindsUsed == KindSlots) return Kinds[KindSlots - 1];
  TErrorKind& K = Kinds[KindsUsed++];
  K.Code = E.error_code;
  K.Request = E.request_code;
  K.Minor = E.minor_code;
  return K;
}

// 1, 10, 100, ...
bool IsReported(unsigned long Count) {
  while (Count % 10 == 0) Count /= 10;
  return Count == 1;
}

// Writes Line at once, or not at all: a short line fits whole into a pipe
// that has room (poll says so) and a terminal or file takes it.
void WriteWithoutWaiting(const char* Line, int Length) {
  pollfd P{STDERR_FILENO, POLLOUT, 0};
  if (Length <= 0 || poll(&P, 1, 0) != 1 || !(P.revents & POLLOUT)) return;
  (void)!write(STDERR_FILENO, Line, std::size_t(Length));
}

int OnProtocolError(Display* D, XErrorEvent* E) {
  if (Trapping) {
    if (TrappedCode == 0) TrappedCode = E->error_code;
    return 0;
  }
  // A window destroyed by another client races with our requests on it.
  if (E->error_code == BadWindow || E->error_code == BadDrawable) return 0;
  TErrorKind& K = KindOf(*E);
  if (!IsReported(++K.Count)) return 0;
  char Text[160] = {};
  XGetErrorText(D, E->error_code, Text, sizeof Text);
  char Line[320];
  const int Length =
      K.Count == 1 ? std::snprintf(Line, sizeof Line, "%s: X error: %s (request %d.%d)\n", ProgramName(), Text,
                                   int(E->request_code), int(E->minor_code))
                   : std::snprintf(Line, sizeof Line, "%s: X error: %s (request %d.%d), %lu times so far\n",
                                   ProgramName(), Text, int(E->request_code), int(E->minor_code), K.Count);
  WriteWithoutWaiting(Line, std::min(Length, int(sizeof Line) - 1));
  return 0;
}

[[noreturn]] int OnConnectionLost(Display*) {
  if (ConnectingFd >= 0) {
    dprintf(ConnectingFd, "%s: cannot open display \"%s\": the connection broke while it was being opened\n",
            ProgramName(), ConnectedDisplay.c_str());
    _exit(1);
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%s: lost the connection to the X server on display \"%s\"\n",
               ProgramName(), ConnectedDisplay.c_str());
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

void InstallX11ErrorHandlers(const std::string& DisplayName) {
  ConnectedDisplay = DisplayName;
  XSetErrorHandler(OnProtocolError);
  XSetIOErrorHandler(OnConnectionLost);
}

void BeginConnecting(const std::string& DisplayName, int Fd) {
  InstallX11ErrorHandlers(DisplayName);
  ConnectingFd = Fd;
}

void EndConnecting() { ConnectingFd = -1; }

void BeginErrorTrap(Display* D) {
  XSync(D, False);
  Trapping = true;
  TrappedCode = 0;
}

int EndErrorTrap(Display* D) {
  XSync(D, False);
  Trapping = false;
  return TrappedCode;
}
