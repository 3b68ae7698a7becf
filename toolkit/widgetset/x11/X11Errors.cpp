#include "X11Errors.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

std::string ConnectedDisplay;
int ConnectingFd = -1;  // while connecting: where the line goes
bool Trapping = false;
int TrappedCode = 0;

int OnProtocolError(Display* D, XErrorEvent* E) {
  if (Trapping) {
    if (TrappedCode == 0) TrappedCode = E->error_code;
    return 0;
  }
  // A window destroyed by another client races with our requests on it.
  if (E->error_code == BadWindow || E->error_code == BadDrawable) return 0;
  char Text[160] = {};
  XGetErrorText(D, E->error_code, Text, sizeof Text);
  std::fprintf(stderr, "%s: X error: %s (request %d.%d)\n", ProgramName(), Text,
               int(E->request_code), int(E->minor_code));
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
