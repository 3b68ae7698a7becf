/*
 * Searches the X window tree for the window that carries a given process id, and climbs from a
 * window to its frame. The waiting search starts at the root window on each poll until it has a
 * match.
 */
#include "ProcessWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "WaitUntil.h"

void IgnoreXErrors() {
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

long WindowPid(Display* D, Window W) {
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  long Pid = -1;
  // Xlib returns format 32 items as an array of long, even where long has 64 bits, hence the cast.
  if (XGetWindowProperty(D, W, XInternAtom(D, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &Type,
                         &Format, &Count, &After, &Data) == Success &&
      Data && Format == 32 && Count == 1)
    Pid = *reinterpret_cast<long*>(Data);
  if (Data) XFree(Data);
  return Pid;
}

Window FindWindowOfProcess(Display* D, Window W, pid_t Pid) {
  if (WindowPid(D, W) == long(Pid)) return W;
  Window Root = 0, Parent = 0, *Children = nullptr;
  unsigned Count = 0;
  if (!XQueryTree(D, W, &Root, &Parent, &Children, &Count)) return 0;
  Window Found = 0;
  for (unsigned I = 0; I < Count && !Found; ++I) Found = FindWindowOfProcess(D, Children[I], Pid);
  if (Children) XFree(Children);
  return Found;
}

bool Viewable(Display* D, Window W) {
  XWindowAttributes A{};
  return XGetWindowAttributes(D, W, &A) && A.map_state == IsViewable;
}

Window WaitViewableWindowOfProcess(Display* D, pid_t Pid, int TimeoutMs) {
  Window Found = 0;
  const bool Shown = WaitUntil(
      [&] {
        // A window once found is kept, and later polls check only its map state.
        if (!Found) Found = FindWindowOfProcess(D, DefaultRootWindow(D), Pid);
        return Found && Viewable(D, Found);
      },
      TimeoutMs);
  return Shown ? Found : 0;
}

Window FrameOf(Display* D, Window W) {
  for (;;) {
    Window Root = 0, Parent = 0, *Children = nullptr;
    unsigned Count = 0;
    if (!XQueryTree(D, W, &Root, &Parent, &Children, &Count)) return 0;
    if (Children) XFree(Children);
    // With root, frame and client nested, the first turn climbs to the frame and the second
    // returns it.
    if (Parent == Root) return W;
    W = Parent;
  }
}
