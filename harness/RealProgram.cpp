#include "RealProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

// The button's centre and the paint box's corner, in client coordinates of the layout.
constexpr int ButtonX = 15 + 75 / 2, ButtonY = 424 + 25 / 2;
constexpr int PaintBoxLeft = 15, PaintBoxTop = 9;

bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Done()) {
    if (std::chrono::steady_clock::now() >= End) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

pid_t ChildOf(pid_t Pid) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/task/" + std::to_string(Pid) + "/children");
  long Child = -1;
  In >> Child;
  return pid_t(Child);
}

// Windows come and go while the tree is searched; their errors mean nothing here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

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
  All.insert(All.end(), Env.begin(), Env.end());
  Child = std::make_unique<TChildProcess>(Argv, All);
  ProgramPid = Child->Id();
  XSetErrorHandler(IgnoreErrors);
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

unsigned long TRealProgram::FindClient(unsigned long W) {
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  bool Ours = false;
  if (XGetWindowProperty(Dpy, W, XInternAtom(Dpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &Type, &Format, &Count, &After, &Data) == Success &&
      Data && Format == 32 && Count == 1)
    Ours = *reinterpret_cast<long*>(Data) == long(ProgramPid);
  if (Data) XFree(Data);
  if (Ours) return W;
  Window Root = 0, Parent = 0, *Children = nullptr;
  unsigned N = 0;
  if (!XQueryTree(Dpy, W, &Root, &Parent, &Children, &N)) return 0;
  unsigned long Found = 0;
  for (unsigned I = 0; I < N && !Found; ++I) Found = FindClient(Children[I]);
  if (Children) XFree(Children);
  return Found;
}

bool TRealProgram::WaitWindow(int TimeoutMs) {
  if (!Dpy) return false;
  if (Wrapped && !WaitUntil([&] { return (ProgramPid = ChildOf(Child->Id())) > 0; }, TimeoutMs)) return false;
  return WaitUntil(
      [&] {
        if (!ClientWindow) ClientWindow = FindClient(DefaultRootWindow(Dpy));
        XWindowAttributes A{};
        return ClientWindow && XGetWindowAttributes(Dpy, ClientWindow, &A) && A.map_state == IsViewable;
      },
      TimeoutMs);
}

unsigned long TRealProgram::Frame() {
  Window W = ClientWindow;
  for (;;) {
    Window Root = 0, Parent = 0, *Children = nullptr;
    unsigned N = 0;
    if (!XQueryTree(Dpy, W, &Root, &Parent, &Children, &N)) return ClientWindow;
    if (Children) XFree(Children);
    if (Parent == Root) return W;
    W = Parent;
  }
}

bool TRealProgram::Click() {
  return Xdotool(DisplayName, {"mousemove", "--window", std::to_string(ClientWindow), std::to_string(ButtonX),
                  std::to_string(ButtonY), "click", "1"});
}

bool TRealProgram::Press() {
  return Click() && WaitUntil([&] { return PaintBoxPixel(300, 200) == 0x00FF0000; }, 5000);
}

std::uint32_t TRealProgram::PaintBoxPixel(int X, int Y) {
  XImage* I = XGetImage(Dpy, ClientWindow, PaintBoxLeft + X, PaintBoxTop + Y, 1, 1, AllPlanes, ZPixmap);
  if (!I) return 0xFFFFFFFF;
  const unsigned long V = XGetPixel(I, 0, 0);
  XDestroyImage(I);
  // 24-bit TrueColor: 0xRRGGBB on the server.
  return std::uint32_t(((V >> 16) & 0xFF) | (V & 0xFF00) | ((V & 0xFF) << 16));
}

void TRealProgram::SendDeleteWindow() {
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = ClientWindow;
  E.xclient.message_type = XInternAtom(Dpy, "WM_PROTOCOLS", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = long(XInternAtom(Dpy, "WM_DELETE_WINDOW", False));
  E.xclient.data.l[1] = CurrentTime;
  XSendEvent(Dpy, ClientWindow, False, NoEventMask, &E);
  XSync(Dpy, False);
}
