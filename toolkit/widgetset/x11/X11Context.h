#pragma once
// What every part of the X11 widget set shares: the connection, the visual
// our pixels are shown in, the atoms, and the open windows.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/graphics/PixelSurface.h"
#include "toolkit/widgetset/atspi/AtspiLoop.h"

class TX11StartupWatch;
class TX11Window;

struct TX11Atoms {
  Atom WmProtocols = 0;
  Atom WmDeleteWindow = 0;
  Atom NetWmPing = 0;
  Atom NetWmName = 0;
  Atom NetWmIconName = 0;
  Atom Utf8String = 0;
  Atom NetWmIcon = 0;
  Atom NetWmPid = 0;
  Atom NetWmWindowType = 0;
  Atom NetWmWindowTypeNormal = 0;
  Atom NetWmWindowTypeDialog = 0;
  Atom NetFrameExtents = 0;
  Atom AtSpiBus = 0;
};

struct TX11Context {
  TX11Context();
  TX11Context(const TX11Context&) = delete;
  TX11Context& operator=(const TX11Context&) = delete;
  ~TX11Context();  // closes the connection

  Display* Dpy = nullptr;
  int Screen = 0;
  Window Root = 0;
  Visual* Vis = nullptr;  // a TrueColor visual
  int Depth = 0;          // may hold bits beyond the colours' (alpha), kept all ones
  Colormap Cmap = 0;
  bool OwnColormap = false;
  bool ShmAvailable = false;  // MIT-SHM may be tried (local display, not switched off)
  // How shared memory reaches the server: settled by the first attach.
  enum class TShmTransport { Unsettled, Descriptor, SystemV };
  TShmTransport ShmTransport = TShmTransport::Unsettled;
  int ShmCompletionType = -1;
  TX11Atoms Atoms;
  // The server reports a held key's repeats as presses alone, with no release
  // between them.
  bool DetectableAutoRepeat = false;
  // Keys held down, by key code, as the events of every window of the
  // connection tell: set by a press, cleared by its release, and replaced by
  // the server's own record each time a window gets the focus or the pointer.
  // A press of a key still held is a repeat, whichever window it goes to.
  std::bitset<256> KeysHeld;
  std::int32_t ScreenWidth = 0, ScreenHeight = 0;  // as last looked up; 0 before the first
  std::string Instance;  // WM_CLASS instance name: the program's name
  std::string Class;     // WM_CLASS class name: the application's class
  std::vector<TX11Window*> Windows;
  std::unique_ptr<TX11StartupWatch> Startup;  // until the first window is mapped
  // The accessibility bridge, started by the loop once a window is shown.
  TAtspiLoop Atspi;

  // The visual's pixel value for a 0x00RRGGBB pixel.
  unsigned long VisualPixel(TPixel P) const;
  TX11Window* FindWindow(Window W) const;
  // A window's framebuffer size (FramebufferSize.h) on this screen, the most
  // of it that can be shown at once. The screen's size is looked up again when a window asks for more
  // (it may have grown since).
  void FitToScreen(std::int32_t& Width, std::int32_t& Height);
  // XFlush: sends the requests made so far and reads what the server has sent.
  void Flush();
  // Sends the requests made so far and waits until the server has carried
  // them out, through xcb: XSync's reply leaves Xlib unsure that its request
  // has ended until some later event comes, and until then every flush reads
  // the connection a second time.
  void RoundTrip();
  // Nothing has been asked of the server since the last Flush, so Xlib's
  // queue holds every event received by then and no request waits to be sent:
  // a wait for events need not read before it sleeps.
  bool JustFlushed() const { return NextRequest(Dpy) == FlushedBefore; }

 private:
  unsigned long FlushedBefore = 0;  // the next request's number at the last Flush
};
