/*
 * Starts the program as a child process and watches it through an X connection of its own, while
 * input goes through separate xdotool runs. WaitWindow has to succeed first, because it sets the
 * ClientWindow that clicking, pixel reading and the delete message all address.
 */
#include "RealProgram.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fstream>

#include "ProcessWindow.h"
#include "WaitUntil.h"
#include "WmProtocol.h"

namespace {

// The button's centre and the paint box's corner, in client coordinates of the layout.
constexpr int ButtonX = 15 + 75 / 2, ButtonY = 424 + 25 / 2;
constexpr int PaintBoxLeft = 15, PaintBoxTop = 9;

pid_t ChildOf(pid_t Pid) {
  // Only the first child listed is read. With no child yet the result is not positive, which keeps
  // WaitWindow polling.
  std::ifstream In("/proc/" + std::to_string(Pid) + "/task/" + std::to_string(Pid) + "/children");
  long Child = -1;
  In >> Child;
  return pid_t(Child);
}

}  // namespace

bool Xdotool(const std::string& Display, const std::vector<std::string>& Args) {
  std::vector<std::string> Argv = {"xdotool"};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  TChildProcess P(Argv, {{"DISPLAY", Display}});
  return P.WaitExit(10000) && P.ExitStatus() == 0;
}

TRealProgram::TRealProgram(const std::string& Program, const std::string& Display,
                           const TChildProcess::TEnv& Env, const std::vector<std::string>& Wrapper)
    : DisplayName(Display), Wrapped(!Wrapper.empty()) {
  std::vector<std::string> Argv = Wrapper;
  Argv.push_back(Program);
  TChildProcess::TEnv All = {{"DISPLAY", Display}};
  // The child applies the entries in order, so a DISPLAY in Env overrides the one put first.
  All.insert(All.end(), Env.begin(), Env.end());
  Child = std::make_unique<TChildProcess>(Argv, All);
  ProgramPid = Child->Id();
  IgnoreXErrors();
  Dpy = XOpenDisplay(Display.c_str());
}

TRealProgram::~TRealProgram() {
  Child.reset();
  if (Dpy) XCloseDisplay(Dpy);
}

void TRealProgram::AbandonProbe() {
  static auto* Abandoned = new std::vector<::Display*>;  // never destroyed: still reachable at exit
  if (Dpy) Abandoned->push_back(Dpy);
  Dpy = nullptr;
}

bool TRealProgram::WaitWindow(int TimeoutMs) {
  if (!Dpy) return false;
  // Child is the wrapper here, and the program's id exists only once the wrapper has forked. Each
  // of the two waits gets the full TimeoutMs.
  if (Wrapped && !WaitUntil([&] { return (ProgramPid = ChildOf(Child->Id())) > 0; }, TimeoutMs)) return false;
  ClientWindow = WaitViewableWindowOfProcess(Dpy, ProgramPid, TimeoutMs);
  return ClientWindow != 0;
}

unsigned long TRealProgram::Frame() {
  const unsigned long F = FrameOf(Dpy, ClientWindow);
  return F ? F : ClientWindow;
}

bool TRealProgram::Click() {
  return Xdotool(DisplayName, {"mousemove", "--window", std::to_string(ClientWindow), std::to_string(ButtonX),
                  std::to_string(ButtonY), "click", "1"});
}

bool TRealProgram::Press() {
  // Pure blue in 0x00BBGGRR order.
  return Click() && WaitUntil([&] { return PaintBoxPixel(300, 200) == 0x00FF0000; }, 5000);
}

std::uint32_t TRealProgram::PaintBoxPixel(int X, int Y) {
  XImage* I = XGetImage(Dpy, ClientWindow, PaintBoxLeft + X, PaintBoxTop + Y, 1, 1, AllPlanes, ZPixmap);
  // No colour can equal this value, since the conversion below leaves the top byte zero.
  if (!I) return 0xFFFFFFFF;
  // Red and blue swap places: a server pixel of 0x0000FF becomes 0x00FF0000.
  const unsigned long V = XGetPixel(I, 0, 0);
  XDestroyImage(I);
  // 24-bit TrueColor: 0xRRGGBB on the server.
  return std::uint32_t(((V >> 16) & 0xFF) | (V & 0xFF00) | ((V & 0xFF) << 16));
}

void TRealProgram::SendDeleteWindow() { SendWmProtocol(Dpy, ClientWindow, "WM_DELETE_WINDOW"); }
