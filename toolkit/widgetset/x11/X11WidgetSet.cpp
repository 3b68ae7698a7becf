#include "X11WidgetSet.h"

#include "X11Context.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "toolkit/widgetset/atspi/AtspiBridge.h"
#include "X11ConnectionWait.h"
#include "X11Errors.h"
#include "X11Libraries.h"
#include "X11Presenter.h"
#include "X11Printable.h"
#include "X11StartupWatch.h"
#include "X11Window.h"
#include "toolkit/base/OutOfMemory.h"
#include "toolkit/graphics/FontSource.h"
#include "toolkit/widgetset/FramebufferSize.h"
#include "toolkit/widgetset/MonotonicClock.h"

namespace {

// Shared memory only reaches a server on this machine: one named by a local
// socket, never one reached over the network (even through localhost).
bool IsLocalDisplay(const char* Name) {
  return Name[0] == ':' || Name[0] == '/' || std::strncmp(Name, "unix:", 5) == 0;
}

// Xlib writes the server's reason for refusing a connection straight to
// stderr, raw and over several lines; here it is caught (through a pipe in
// place of stderr) so that the refusal can be reported in one printable line.
// Returns the reason as written; on success anything written meanwhile goes
// on to stderr. A connection that breaks meanwhile ends the process with the
// line of a display that cannot be opened (Shown names it).
// Error is the errno the failed connection left, which names the cause where
// the server gave no reason (descriptors or memory used up).
Display* OpenDisplayQuietly(const char* Name, const std::string& Shown, std::string& Reason, int& Error) {
  int Pipe[2];
  std::fflush(stderr);
  const int Saved = dup(STDERR_FILENO);
  if (Saved < 0 || pipe(Pipe) != 0) {
    if (Saved >= 0) close(Saved);
    BeginConnecting(Shown, STDERR_FILENO);
    errno = 0;
    Display* D = XOpenDisplay(Name);
    Error = errno;
    EndConnecting();
    return D;
  }
  BeginConnecting(Shown, Saved);
  fcntl(Pipe[0], F_SETFL, O_NONBLOCK);
  fcntl(Pipe[1], F_SETFL, O_NONBLOCK);  // a reason longer than the pipe is cut, never waited on
  dup2(Pipe[1], STDERR_FILENO);
  close(Pipe[1]);
  errno = 0;
  Display* D = XOpenDisplay(Name);
  Error = errno;
  EndConnecting();
  std::fflush(stderr);
  dup2(Saved, STDERR_FILENO);
  close(Saved);
  std::string Text;
  char Buffer[512];
  for (ssize_t N; (N = read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Text.append(Buffer, std::size_t(N));
  close(Pipe[0]);
  if (D)
    std::fputs(Text.c_str(), stderr);
  else
    Reason = std::move(Text);
  return D;
}

[[noreturn]] void Fail(const char* Message, const char* Detail) {
  std::fprintf(stderr, "%s: %s%s\n", ProgramName(), Message, Detail);
  std::exit(1);
}

void InternAtoms(TX11Context& C) {
  TX11Atoms& A = C.Atoms;
  struct {
    const char* Name;
    Atom* Slot;
  } Table[] = {
      {"WM_PROTOCOLS", &A.WmProtocols},
      {"WM_DELETE_WINDOW", &A.WmDeleteWindow},
      {"_NET_WM_PING", &A.NetWmPing},
      {"_NET_WM_NAME", &A.NetWmName},
      {"_NET_WM_ICON_NAME", &A.NetWmIconName},
      {"UTF8_STRING", &A.Utf8String},
      {"_NET_WM_ICON", &A.NetWmIcon},
      {"_NET_WM_PID", &A.NetWmPid},
      {"_NET_WM_WINDOW_TYPE", &A.NetWmWindowType},
      {"_NET_WM_WINDOW_TYPE_NORMAL", &A.NetWmWindowTypeNormal},
      {"_NET_WM_WINDOW_TYPE_DIALOG", &A.NetWmWindowTypeDialog},
      {"_NET_FRAME_EXTENTS", &A.NetFrameExtents},
      {"AT_SPI_BUS", &A.AtSpiBus},
  };
  constexpr int Count = int(sizeof Table / sizeof Table[0]);
  char* Names[Count];
  Atom Atoms[Count];
  for (int I = 0; I < Count; ++I) Names[I] = const_cast<char*>(Table[I].Name);
  XInternAtoms(C.Dpy, Names, Count, False, Atoms);
  for (int I = 0; I < Count; ++I) *Table[I].Slot = Atoms[I];
}

// The default visual if it is TrueColor; else, with a colormap of its own,
// the screen's TrueColor visual with the most colour bits, one without bits
// beyond its colours (an alpha channel) before one with them.
void ChooseVisual(TX11Context& C) {
  C.Vis = DefaultVisual(C.Dpy, C.Screen);
  C.Depth = DefaultDepth(C.Dpy, C.Screen);
  C.Cmap = DefaultColormap(C.Dpy, C.Screen);
  if (C.Vis->c_class == TrueColor) return;
  XVisualInfo Wanted{};
  Wanted.screen = C.Screen;
  Wanted.c_class = TrueColor;
  int Count = 0;
  XVisualInfo* Found = XGetVisualInfo(C.Dpy, VisualScreenMask | VisualClassMask, &Wanted, &Count);
  auto Rank = [](const XVisualInfo& V) {
    const int Colours = std::popcount(V.red_mask | V.green_mask | V.blue_mask);
    return std::make_pair(V.depth == Colours, Colours);
  };
  const XVisualInfo* Best = nullptr;
  for (int I = 0; I < Count; ++I)
    if (!Best || Rank(Found[I]) > Rank(*Best)) Best = &Found[I];
  if (!Best) Fail("the display has no TrueColor visual", "");
  C.Vis = Best->visual;
  C.Depth = Best->depth;
  XFree(Found);
  C.Cmap = XCreateColormap(C.Dpy, C.Root, C.Vis, AllocNone);
  C.OwnColormap = true;
}

class TX11WidgetSet final : public TWidgetSet {
 public:
  explicit TX11WidgetSet(std::shared_ptr<TX11Context> Context)
      : Ctx(std::move(Context)),
        Presents(std::make_shared<TX11Presenter>(Ctx)),
        Connection(ConnectionNumber(Ctx->Dpy)) {}

  std::unique_ptr<TNativeWindow> NewWindow(const TWindowParams& Params,
                                              TWindowEventSink& Sink) override {
    CheckClientSize("X11", Params.ClientWidth, Params.ClientHeight);
    TX11StartupWatch::TStretch Waiting(Ctx->Startup.get());  // the framebuffer's attach, the window's requests
    return std::make_unique<TX11Window>(Ctx, Presents, Params, Sink);
  }

  TFontSource* Fonts() override { return &SystemFontSource(); }

  TMonoTime Now() override { return MonotonicNow(); }

  void WaitEvents(std::optional<TMonoTime> Deadline) override {
    Display* D = Ctx->Dpy;
    // Right after a present's flush the first look needs no read of its own.
    bool Read = !Ctx->JustFlushed();
    for (;;) {
      bool Delivered = false;
      while ((Read ? XPending(D) : QLength(D)) > 0) {  // XPending flushes our requests too
        XEvent E;
        XNextEvent(D, &E);
        Delivered = Dispatch(E) || Delivered;
        Read = true;
      }
      Delivered = TakeResizes() || Delivered;
      Read = true;
      if (Ctx->Atspi.DeliverRequests()) Delivered = true;
      if (Delivered) break;
      const TAtspiLoop::TSleep Sleep =
          Ctx->Atspi.Sleep(Deadline ? std::optional<TMonoTime>(*Deadline - Now()) : std::nullopt,
                           [this] { return StartAtspi(); });
      if (Sleep.Over) break;
      if (QLength(D) > 0) continue;  // queued by the bridge's start (a round trip): no sleep over them
      timespec Timeout{};
      if (Sleep.Length) {
        Timeout.tv_sec = time_t(Sleep.Length->count() / 1000000000);
        Timeout.tv_nsec = long(Sleep.Length->count() % 1000000000);
      }
      const int R = Connection.Wait(Sleep.Length ? &Timeout : nullptr);
      if (R < 0 && errno != EINTR) Fail("waiting for the X server failed: ", std::strerror(errno));
      if (Ctx->Atspi.Woke(R > 0 && (R & TX11ConnectionWait::OtherReady), R == 0)) break;
      if (R > 0 && (R & TX11ConnectionWait::ConnectionReady))
        XEventsQueued(D, QueuedAfterReading);  // a closed connection ends the process here
    }
    Presents->Settle();
  }

 private:
  // Returns whether a sink received an event.
  bool Dispatch(XEvent& E) {
    TX11Context& C = *Ctx;
    if (E.type == C.ShmCompletionType) {
      const auto& Done = reinterpret_cast<const XShmCompletionEvent&>(E);
      if (TX11Window* W = C.FindWindow(Done.drawable)) W->Image().Completed(Done.serial);
      return false;
    }
    if (E.type == MappingNotify) {
      XRefreshKeyboardMapping(&E.xmapping);
      return false;
    }
    if (E.type == KeymapNotify) {
      // Sent by the server right after a focus or pointer entry: the keys held
      // at that moment. One sent by another client proves nothing.
      if (E.xkeymap.send_event) return false;
      for (unsigned Code = 8; Code < C.KeysHeld.size(); ++Code)
        C.KeysHeld[Code] = (static_cast<unsigned char>(E.xkeymap.key_vector[Code / 8]) >> (Code % 8)) & 1;
      return false;
    }
    TX11Window* W = C.FindWindow(E.xany.window);
    return W && W->HandleEvent(E);
  }

  // Each window looked up afresh: a sink may destroy windows or make new ones.
  bool TakeResizes() {
    const std::vector<TX11Window*>& Windows = Ctx->Windows;
    bool Delivered = false;
    for (;;) {
      auto It = std::find_if(Windows.begin(), Windows.end(), [](TX11Window* W) { return W->ResizePending(); });
      if (It == Windows.end()) return Delivered;
      Delivered = (*It)->TakeResize() || Delivered;
    }
  }

  // Once the first window is shown (TAtspiLoop), its descriptor watched with the connection.
  std::unique_ptr<TAtspiBridge> StartAtspi() {
    if (TAtspiBridge::SwitchedOff()) return nullptr;
    std::unique_ptr<TAtspiBridge> Bridge = TAtspiBridge::Start(ProgramName(), AccessibilityBusOfDisplay());
    if (Bridge) Connection.Watch(Bridge->Descriptor());
    return Bridge;
  }

  // The accessibility bus's address as the bus's launcher publishes it on the
  // display: the STRING property AT_SPI_BUS of screen 0's root window; empty
  // where it is missing, of another type or longer than any address. One
  // request, made once the window is shown; what the value holds the bridge judges.
  std::string AccessibilityBusOfDisplay() {
    constexpr long Longs = long(TAtspiBridge::MaxDisplayAddressLength / 4);
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    std::string Address;
    if (XGetWindowProperty(Ctx->Dpy, RootWindow(Ctx->Dpy, 0), Ctx->Atoms.AtSpiBus, 0, Longs, False, XA_STRING, &Type,
                           &Format, &Count, &After, &Data) == Success &&
        Data && Type == XA_STRING && Format == 8 && After == 0)
      Address.assign(reinterpret_cast<const char*>(Data), Count);
    if (Data) XFree(Data);
    return Address;
  }

  std::shared_ptr<TX11Context> Ctx;
  std::shared_ptr<TX11Presenter> Presents;  // after the context: it goes first, with the fence
  TX11ConnectionWait Connection;
};

}  // namespace

std::unique_ptr<TWidgetSet> CreateX11WidgetSet(const std::string& ApplicationClass) {
  const char* Name = std::getenv("DISPLAY");
  if (!Name || !*Name) Fail("cannot open display: DISPLAY is not set", "");
  if (std::string Missing; !LoadX11Libraries(Missing)) Fail(Missing.c_str(), "");
  const std::string Shown = PrintableText(Name);
  auto C = std::make_shared<TX11Context>();
  C->Startup = std::make_unique<TX11StartupWatch>(Shown);
  TX11StartupWatch::TStretch Connecting(C->Startup.get());
  // A write to a dead connection must end in the connection's message, not SIGPIPE.
  struct sigaction Old{};
  if (sigaction(SIGPIPE, nullptr, &Old) == 0 && Old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  // Sizing a framebuffer's memory file beyond the file-size limit must fail
  // (EFBIG, and the framebuffer goes elsewhere), not kill the process.
  if (sigaction(SIGXFSZ, nullptr, &Old) == 0 && Old.sa_handler == SIG_DFL) signal(SIGXFSZ, SIG_IGN);
  // Xlib reads the authority file as it comes: a pipe or a device there would
  // hold the connection up for good, and the start-up bound would blame the server.
  if (const char* Auth = std::getenv("XAUTHORITY"); Auth && *Auth) {
    struct stat St {};
    if (stat(Auth, &St) == 0 && (S_ISFIFO(St.st_mode) || S_ISCHR(St.st_mode) || S_ISSOCK(St.st_mode))) {
      std::fprintf(stderr, "%s: cannot open display \"%s\": the authority file \"%s\" (XAUTHORITY) is not a file\n",
                   ProgramName(), Shown.c_str(), PrintableText(Auth).c_str());
      std::exit(1);
    }
  }
  std::string Reason;
  int Error = 0;
  C->Dpy = OpenDisplayQuietly(Name, Shown, Reason, Error);
  // Xlib takes a negative screen number in the name ":0.-1" as it stands.
  if (C->Dpy && (DefaultScreen(C->Dpy) < 0 || DefaultScreen(C->Dpy) >= ScreenCount(C->Dpy))) {
    XCloseDisplay(C->Dpy);
    C->Dpy = nullptr;
    Reason = "the display has no such screen";
  }
  if (!C->Dpy && Reason.empty()) {
    if (Error == ENOMEM) ExitOutOfMemory();
    if (Error == EMFILE || Error == ENFILE) Reason = std::strerror(Error);
  }
  if (!C->Dpy) {
    Reason = PrintableReason(Reason);
    std::fprintf(stderr, "%s: cannot open display \"%s\"%s%s\n", ProgramName(), Shown.c_str(),
                 Reason.empty() ? "" : ": ", Reason.c_str());
    std::exit(1);
  }

  C->Screen = DefaultScreen(C->Dpy);
  C->Root = RootWindow(C->Dpy, C->Screen);
  ChooseVisual(*C);
  InternAtoms(*C);
  C->Instance = ProgramName();
  C->Class = ApplicationClass;
  const char* NoShm = std::getenv("SKY_NO_SHM");
  const bool ShmWanted = !(NoShm && *NoShm && std::strcmp(NoShm, "0") != 0);
  C->ShmAvailable = ShmWanted && IsLocalDisplay(Name) && XShmQueryExtension(C->Dpy);
  if (C->ShmAvailable) C->ShmCompletionType = XShmGetEventBase(C->Dpy) + ShmCompletion;
  Bool Supported = False;
  C->DetectableAutoRepeat = XkbSetDetectableAutoRepeat(C->Dpy, True, &Supported) && Supported;
  return std::make_unique<TX11WidgetSet>(std::move(C));
}
