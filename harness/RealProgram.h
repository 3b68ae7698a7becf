#pragma once
// The program sky running on a private X server, watched from a second
// connection: its window, its button, its /proc entry and its end. Used by the
// soak and fault tests and by the program benchmark. Free of Xlib.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"

struct _XDisplay;

class TRealProgram {
 public:
  // Starts Program on Display, with the test's environment changed by Env.
  // Wrapper (e.g. {"/usr/bin/time", "-v"}) is put in front of it; Pid() is
  // then the program's own process, the wrapper's child.
  TRealProgram(const std::string& Program, const std::string& Display,
               const TChildProcess::TEnv& Env = {}, const std::vector<std::string>& Wrapper = {});
  ~TRealProgram();
  TRealProgram(const TRealProgram&) = delete;
  TRealProgram& operator=(const TRealProgram&) = delete;

  // Waits until the program's main window (the one whose _NET_WM_PID is the
  // program's) is viewable; false after TimeoutMs.
  bool WaitWindow(int TimeoutMs = 10000);
  unsigned long Client() const { return ClientWindow; }
  // The window manager's frame around the client, or the client itself.
  unsigned long Frame();
  _XDisplay* Probe() const { return Dpy; }
  // Drops the watching connection without a word to the server, before the
  // test kills the server (Xlib would end the process on closing it after).
  // It stays reachable, so a leak checker does not count it.
  void AbandonProbe();
  const std::string& Display() const { return DisplayName; }

  pid_t Pid() const { return ProgramPid; }
  TChildProcess& Process() { return *Child; }

  // Clicks Button1 with xdotool and waits until the sky shows in the paint box.
  bool Press();
  // Clicks Button1 with xdotool without waiting.
  bool Click();
  // The colour (0x00BBGGRR) the server shows at (X, Y) of the paint box; the
  // window must be viewable and not covered there.
  std::uint32_t PaintBoxPixel(int X, int Y);

  // Sends the WM_PROTOCOLS WM_DELETE_WINDOW client message to the main window.
  void SendDeleteWindow();
  // Waits up to TimeoutMs for the program (and its wrapper) to end.
  bool WaitExit(int TimeoutMs) { return Child->WaitExit(TimeoutMs); }
  int ExitStatus() const { return Child->ExitStatus(); }

 private:
  std::string DisplayName;
  std::unique_ptr<TChildProcess> Child;
  pid_t ProgramPid = -1;
  bool Wrapped = false;
  _XDisplay* Dpy = nullptr;
  unsigned long ClientWindow = 0;
};

// Runs xdotool with Args on Display; true when it exits with 0.
bool Xdotool(const std::string& Display, const std::vector<std::string>& Args);
