#pragma once
// The functions of the loaded X client libraries that the X11 widget set
// calls, one list per library, each function's type taken from its library's
// own header; filled by LoadX11Libraries, called by the definitions of the
// usual names in XlibCalls.cpp and XcbCalls.cpp.

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

// libX11.so.6
#define SKY_XLIB_CALLS(F)                                                                                         \
  F(XChangeProperty) F(XCloseDisplay) F(XCreateColormap) F(XCreateGC) F(XCreateImage) F(XCreateWindow)           \
  F(XDestroyWindow) F(XDrawPoint) F(XEventsQueued) F(XFlush) F(XFree) F(XFreeColormap) F(XFreeGC) F(XFreePixmap) \
  F(XGetErrorText) F(XGetGeometry) F(XGetVisualInfo) F(XGetWindowAttributes) F(XGetWindowProperty)               \
  F(XInternAtoms) F(XLookupKeysym) F(XMapWindow) F(XMoveWindow) F(XNextEvent) F(XOpenDisplay) F(XPeekEvent)      \
  F(XPending) F(XPutImage) F(XRefreshKeyboardMapping) F(XSendEvent) F(XSetClassHint) F(XSetErrorHandler)         \
  F(XSetIOErrorHandler) F(XSetTransientForHint) F(XSetWMClientMachine) F(XSetWMHints) F(XSetWMNormalHints)       \
  F(XSetWMProtocols) F(XStringListToTextProperty) F(XSync) F(XTranslateCoordinates) F(XkbSetDetectableAutoRepeat)
// libXext.so.6
#define SKY_XEXT_CALLS(F)                                                                                       \
  F(XShmAttach) F(XShmCreateImage) F(XShmCreatePixmap) F(XShmDetach) F(XShmGetEventBase) F(XShmPixmapFormat)   \
  F(XShmPutImage) F(XShmQueryExtension) F(XShmQueryVersion)
// libX11-xcb.so.1
#define SKY_XLIB_XCB_CALLS(F) F(XGetXCBConnection)
// libxcb.so.1
#define SKY_XCB_CALLS(F) F(xcb_generate_id) F(xcb_get_input_focus) F(xcb_get_input_focus_reply) F(xcb_request_check)
// libxcb-shm.so.0
#define SKY_XCB_SHM_CALLS(F) F(xcb_shm_attach_fd_checked)

struct TX11LibraryCalls {
#define SKY_X11_CALL_SLOT(Name) decltype(&::Name) Name = nullptr;
  SKY_XLIB_CALLS(SKY_X11_CALL_SLOT)
  SKY_XEXT_CALLS(SKY_X11_CALL_SLOT)
  SKY_XLIB_XCB_CALLS(SKY_X11_CALL_SLOT)
  SKY_XCB_CALLS(SKY_X11_CALL_SLOT)
  SKY_XCB_SHM_CALLS(SKY_X11_CALL_SLOT)
#undef SKY_X11_CALL_SLOT
};
extern TX11LibraryCalls X11Calls;
