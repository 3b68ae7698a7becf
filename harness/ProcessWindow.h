#pragma once
// A program's windows seen from another connection: found by the _NET_WM_PID
// the program puts on them, viewable or not, and the frame the window manager
// puts around them. Free of Xlib.

#include <sys/types.h>

struct _XDisplay;

// Makes Xlib ignore the protocol errors of this process's connections: windows
// may vanish while the tree is searched, and their errors mean nothing here.
void IgnoreXErrors();

// The process id in W's _NET_WM_PID, or -1 where it has none.
long WindowPid(_XDisplay* D, unsigned long W);
// The first window at or below W, depth first, whose _NET_WM_PID is Pid; 0 if none.
unsigned long FindWindowOfProcess(_XDisplay* D, unsigned long W, pid_t Pid);
bool Viewable(_XDisplay* D, unsigned long W);
// Waits up to TimeoutMs until the window of Pid below the root is viewable:
// that window, or 0.
unsigned long WaitViewableWindowOfProcess(_XDisplay* D, pid_t Pid, int TimeoutMs);
// The window manager's frame around W: its ancestor that is a child of the
// root, W itself when it has no frame, 0 when W is gone.
unsigned long FrameOf(_XDisplay* D, unsigned long W);
