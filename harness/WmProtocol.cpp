/*
 * Hand-builds a ClientMessage of 32-bit items and sends it with an empty event mask, which
 * delivers it to the client that created the window.
 */
#include "WmProtocol.h"

#include <X11/Xlib.h>

void SendWmProtocol(Display* D, Window W, const char* Protocol, long Time) {
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = W;
  E.xclient.message_type = XInternAtom(D, "WM_PROTOCOLS", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = long(XInternAtom(D, Protocol, False));
  E.xclient.data.l[1] = Time;
  E.xclient.data.l[2] = long(W);
  XSendEvent(D, W, False, NoEventMask, &E);
  XSync(D, False);
}
