#pragma once
// The window a process shows, found from another connection by the
// _NET_WM_PID the process puts on it. Free of Xlib. Windows may vanish while
// the tree is searched: the connection's error handler should ignore errors.

#include <sys/types.h>

struct _XDisplay;

// The process id in W's _NET_WM_PID, or -1 where it has none.
long WindowPid(_XDisplay* D, unsigned long W);
// The first window at or below W, depth first, whose _NET_WM_PID is Pid; 0 if none.
unsigned long FindWindowOfProcess(_XDisplay* D, unsigned long W, pid_t Pid);
bool Viewable(_XDisplay* D, unsigned long W);
// Waits up to TimeoutMs until the window of Pid below the root is viewable:
// that window, or 0.
unsigned long WaitViewableWindowOfProcess(_XDisplay* D, pid_t Pid, int TimeoutMs);
