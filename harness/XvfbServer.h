#pragma once
// A private X server for one test: Xvfb on a display number it picks itself,
// optionally with the openbox window manager. Stopped when the object goes.

#include <sys/types.h>

#include <memory>
#include <string>

#include "ChildProcess.h"

class TXvfbServer {
 public:
  TXvfbServer() = default;
  ~TXvfbServer();
  TXvfbServer(const TXvfbServer&) = delete;
  TXvfbServer& operator=(const TXvfbServer&) = delete;

  static bool Installed() { return ProgramInstalled("Xvfb"); }
  // Starts a server with one screen of Geometry ("WxHxDepth"); false on failure
  // or when it is not ready within ten seconds.
  bool Start(const std::string& Geometry = "1280x1024x24", const std::string& Extra = "");
  // Starts openbox and waits until it manages the screen. It minimises and
  // restores at once, without its animation: a restored window is back in its
  // place when openbox makes it the active one, so input sent to it then
  // reaches it.
  bool StartWindowManager();
  void Kill();

  const std::string& Display() const { return Name; }
  pid_t Id() const { return Pid; }

 private:
  pid_t Pid = -1;
  std::string Name;
  std::unique_ptr<TChildProcess> WindowManager;
  std::string WindowManagerConfig;  // a file of our own, removed with the server
};
