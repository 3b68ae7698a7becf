#pragma once
// A window manager's request to a client, sent by a test in its place. Free of Xlib.

struct _XDisplay;

// Sends W the WM_PROTOCOLS client message of Protocol (WM_DELETE_WINDOW,
// _NET_WM_PING...) with time stamp Time (0: CurrentTime) and W itself in the
// third word, as _NET_WM_PING has it; returns once the server has handled it.
void SendWmProtocol(_XDisplay* D, unsigned long W, const char* Protocol, long Time = 0);
