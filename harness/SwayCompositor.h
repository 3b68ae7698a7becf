#pragma once
// A private Wayland compositor for one test: sway on its headless back-end
// with the pixman renderer and no X server, in a runtime directory of its own,
// with wayvnc giving its seat a pointer and a keyboard. Run as an unprivileged
// user when the test runs as root (sway refuses root). Input through wayvnc's
// pointer, swaymsg and wtype, pictures through grim. Stopped and removed when the object goes.

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

class TSwayCompositor {
 public:
  TSwayCompositor() = default;
  ~TSwayCompositor();
  TSwayCompositor(const TSwayCompositor&) = delete;
  TSwayCompositor& operator=(const TSwayCompositor&) = delete;

  // Whether sway, swaymsg, wayvnc, grim and wtype are all installed.
  static bool Installed();
  // Starts sway with a 1280 x 1024 output and rules that float the windows of
  // the app_ids sky and skyconformance at (309, 186) and (40, 30), and the
  // pointer in the output's bottom-right corner; false with Why when it is
  // not ready, its seat with both devices, within 20 seconds.
  bool Start(std::string& Why) { return StartCompositor(Why) && AddSeatDevices(Why); }
  // The compositor alone, its seat without devices; AddSeatDevices starts
  // wayvnc and waits until the seat has both.
  bool StartCompositor(std::string& Why);
  bool AddSeatDevices(std::string& Why);
  // Ends the compositor at once (SIGKILL), as a crash would.
  void Kill();

  // WAYLAND_DISPLAY, as a name in RuntimeDir().
  const std::string& Display() const { return SocketName; }
  const std::string& RuntimeDir() const { return Dir; }
  // sway's process and its IPC socket, for a benchmark that watches it.
  pid_t Id() const { return Sway ? Sway->Id() : -1; }
  std::string IpcPath() const { return Dir + "/" + IpcSocket; }
  // The environment of a client of this compositor: DISPLAY and WAYLAND_SOCKET unset.
  TChildProcess::TEnv ClientEnv() const;

  // A sway command ("seat seat0 cursor press button1"); true when it succeeded.
  bool Command(const std::string& Text);
  // The tree of outputs, workspaces and windows as swaymsg gives it (JSON).
  std::string Tree();
  // Saves the output's pixels in Area (layout coordinates) as a PNG with grim.
  bool Capture(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height, const std::string& Path);
  // Types a key by its xkb name ("space", "Return") with wtype.
  bool Key(const std::string& Name);
  // Moves the pointer to (X, Y) on the output with Buttons held (bit 0 the
  // left one), as a VNC client of wayvnc: the seat's own pointer, whose
  // motion the compositor passes on also to a window holding the pointer
  // (swaymsg's "cursor set" jumps, and is not passed on then).
  bool Pointer(std::int32_t X, std::int32_t Y, unsigned Buttons);
  bool Click(std::int32_t X, std::int32_t Y) { return Pointer(X, Y, 0) && Pointer(X, Y, 1) && Pointer(X, Y, 0); }

 private:
  int Run(const std::vector<std::string>& Argv, std::string* Out = nullptr);
  bool ConnectVnc();
  int Vnc = -1;
  std::string Dir, SocketName, IpcSocket;
  std::unique_ptr<TChildProcess> Sway, VncServer;
};

// What the tree says of the first window with this app_id: its title, and its
// content's place on the output and size; false when there is none.
struct TSwayWindow {
  std::string Title;
  std::int32_t X = 0, Y = 0, Width = 0, Height = 0;
};
bool FindSwayWindow(const std::string& Tree, const std::string& AppId, TSwayWindow& Window);
