// libX11's, libXext's and libX11-xcb's functions as the X11 widget set calls
// them, passed on to the libraries loaded by LoadX11Libraries.
#include "X11LibraryCalls.h"

extern "C" {

// The definition has the library function's own name and C linkage, so calls written against the
// Xlib headers bind to it at link time. The call goes through the member of X11Calls, so it does
// not recurse. The signature must match the header's declaration, since C linkage allows no
// overloads. Count is in items of Format bits, and items of format 32 are passed as longs: two of
// them take 16 bytes where a long has 8.
int XChangeProperty(Display* D, Window W, Atom Property, Atom Type, int Format, int Mode, const unsigned char* Data,
                    int Count) {
  return X11Calls.XChangeProperty(D, W, Property, Type, Format, Mode, Data, Count);
}
int XCloseDisplay(Display* D) { return X11Calls.XCloseDisplay(D); }
Colormap XCreateColormap(Display* D, Window W, Visual* V, int Alloc) { return X11Calls.XCreateColormap(D, W, V, Alloc); }
GC XCreateGC(Display* D, Drawable Target, unsigned long Mask, XGCValues* Values) {
  return X11Calls.XCreateGC(D, Target, Mask, Values);
}
// Xlib keeps the Data pointer without copying the pixels, and XDestroyImage frees it along with
// the image, so a caller that owns the pixels must clear the pointer first. XDestroyImage is a
// macro that calls through the image's own function table, so it needs no definition here.
XImage* XCreateImage(Display* D, Visual* V, unsigned Depth, int Format, int Offset, char* Data, unsigned Width,
                     unsigned Height, int Pad, int BytesPerLine) {
  return X11Calls.XCreateImage(D, V, Depth, Format, Offset, Data, Width, Height, Pad, BytesPerLine);
}
Window XCreateWindow(Display* D, Window Parent, int X, int Y, unsigned Width, unsigned Height, unsigned Border,
                     int Depth, unsigned Class, Visual* V, unsigned long Mask, XSetWindowAttributes* Attributes) {
  return X11Calls.XCreateWindow(D, Parent, X, Y, Width, Height, Border, Depth, Class, V, Mask, Attributes);
}
int XDestroyWindow(Display* D, Window W) { return X11Calls.XDestroyWindow(D, W); }
int XDrawPoint(Display* D, Drawable Target, GC G, int X, int Y) { return X11Calls.XDrawPoint(D, Target, G, X, Y); }
// Mode decides the cost: QueuedAlready only counts, QueuedAfterReading also reads from the
// connection, and QueuedAfterFlush sends pending requests before reading.
int XEventsQueued(Display* D, int Mode) { return X11Calls.XEventsQueued(D, Mode); }
int XFlush(Display* D) { return X11Calls.XFlush(D); }
int XFree(void* Data) { return X11Calls.XFree(Data); }
int XFreeColormap(Display* D, Colormap C) { return X11Calls.XFreeColormap(D, C); }
int XFreeGC(Display* D, GC G) { return X11Calls.XFreeGC(D, G); }
int XFreePixmap(Display* D, Pixmap P) { return X11Calls.XFreePixmap(D, P); }
int XGetErrorText(Display* D, int Code, char* Buffer, int Length) {
  return X11Calls.XGetErrorText(D, Code, Buffer, Length);
}
Status XGetGeometry(Display* D, Drawable Target, Window* Root, int* X, int* Y, unsigned* Width, unsigned* Height,
                    unsigned* Border, unsigned* Depth) {
  return X11Calls.XGetGeometry(D, Target, Root, X, Y, Width, Height, Border, Depth);
}
// The returned array belongs to the caller, who releases it with XFree; it is null when no visual
// matches.
XVisualInfo* XGetVisualInfo(Display* D, long Mask, XVisualInfo* Template, int* Count) {
  return X11Calls.XGetVisualInfo(D, Mask, Template, Count);
}
Status XGetWindowAttributes(Display* D, Window W, XWindowAttributes* Attributes) {
  return X11Calls.XGetWindowAttributes(D, W, Attributes);
}
// Offset and Length count 32-bit units whatever the property's format, so a Length of 4 asks for
// at most 16 bytes, and After receives the bytes left unread. The result is Success, which is 0,
// unlike the Status functions here, where 0 means failure.
int XGetWindowProperty(Display* D, Window W, Atom Property, long Offset, long Length, Bool Delete, Atom Wanted,
                       Atom* Type, int* Format, unsigned long* Count, unsigned long* After, unsigned char** Data) {
  return X11Calls.XGetWindowProperty(D, W, Property, Offset, Length, Delete, Wanted, Type, Format, Count, After, Data);
}
Status XInternAtoms(Display* D, char** Names, int Count, Bool OnlyIfExists, Atom* Atoms) {
  return X11Calls.XInternAtoms(D, Names, Count, OnlyIfExists, Atoms);
}
KeySym XLookupKeysym(XKeyEvent* E, int Index) { return X11Calls.XLookupKeysym(E, Index); }
int XMapWindow(Display* D, Window W) { return X11Calls.XMapWindow(D, W); }
int XMoveWindow(Display* D, Window W, int X, int Y) { return X11Calls.XMoveWindow(D, W, X, Y); }
// Sends pending requests and then blocks while the queue is empty, so a loop that must not wait
// checks XPending first.
int XNextEvent(Display* D, XEvent* E) { return X11Calls.XNextEvent(D, E); }
Display* XOpenDisplay(const char* Name) { return X11Calls.XOpenDisplay(Name); }
int XPeekEvent(Display* D, XEvent* E) { return X11Calls.XPeekEvent(D, E); }
int XPending(Display* D) { return X11Calls.XPending(D); }
// The pixels travel inside the request, so the caller may change them as soon as this returns.
int XPutImage(Display* D, Drawable Target, GC G, XImage* I, int SourceX, int SourceY, int X, int Y, unsigned Width,
              unsigned Height) {
  return X11Calls.XPutImage(D, Target, G, I, SourceX, SourceY, X, Y, Width, Height);
}
int XRefreshKeyboardMapping(XMappingEvent* E) { return X11Calls.XRefreshKeyboardMapping(E); }
Status XSendEvent(Display* D, Window W, Bool Propagate, long Mask, XEvent* E) {
  return X11Calls.XSendEvent(D, W, Propagate, Mask, E);
}
int XSetClassHint(Display* D, Window W, XClassHint* Hint) { return X11Calls.XSetClassHint(D, W, Hint); }
// The handler serves the whole process, which is why no Display is passed. Errors arrive
// asynchronously, so a temporary handler needs an XSync before the returned one is put back.
XErrorHandler XSetErrorHandler(XErrorHandler Handler) { return X11Calls.XSetErrorHandler(Handler); }
XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler Handler) { return X11Calls.XSetIOErrorHandler(Handler); }
int XSetTransientForHint(Display* D, Window W, Window Owner) { return X11Calls.XSetTransientForHint(D, W, Owner); }
void XSetWMClientMachine(Display* D, Window W, XTextProperty* Machine) { X11Calls.XSetWMClientMachine(D, W, Machine); }
int XSetWMHints(Display* D, Window W, XWMHints* Hints) { return X11Calls.XSetWMHints(D, W, Hints); }
void XSetWMNormalHints(Display* D, Window W, XSizeHints* Hints) { X11Calls.XSetWMNormalHints(D, W, Hints); }
Status XSetWMProtocols(Display* D, Window W, Atom* Protocols, int Count) {
  return X11Calls.XSetWMProtocols(D, W, Protocols, Count);
}
Status XStringListToTextProperty(char** List, int Count, XTextProperty* Text) {
  return X11Calls.XStringListToTextProperty(List, Count, Text);
}
// A true Discard also drops the events still in the queue.
int XSync(Display* D, Bool Discard) { return X11Calls.XSync(D, Discard); }
Bool XTranslateCoordinates(Display* D, Window From, Window To, int X, int Y, int* ToX, int* ToY, Window* Child) {
  return X11Calls.XTranslateCoordinates(D, From, To, X, Y, ToX, ToY, Child);
}
Bool XkbSetDetectableAutoRepeat(Display* D, Bool Detectable, Bool* Supported) {
  return X11Calls.XkbSetDetectableAutoRepeat(D, Detectable, Supported);
}

// A nonzero result only says that the request was issued; a server that cannot attach the segment
// reports it later as an X error.
Bool XShmAttach(Display* D, XShmSegmentInfo* Segment) { return X11Calls.XShmAttach(D, Segment); }
// The image keeps the Segment pointer, so that structure must stay at its address for as long as
// the image is used.
XImage* XShmCreateImage(Display* D, Visual* V, unsigned Depth, int Format, char* Data, XShmSegmentInfo* Segment,
                        unsigned Width, unsigned Height) {
  return X11Calls.XShmCreateImage(D, V, Depth, Format, Data, Segment, Width, Height);
}
Pixmap XShmCreatePixmap(Display* D, Drawable Target, char* Data, XShmSegmentInfo* Segment, unsigned Width,
                        unsigned Height, unsigned Depth) {
  return X11Calls.XShmCreatePixmap(D, Target, Data, Segment, Width, Height, Depth);
}
Bool XShmDetach(Display* D, XShmSegmentInfo* Segment) { return X11Calls.XShmDetach(D, Segment); }
int XShmGetEventBase(Display* D) { return X11Calls.XShmGetEventBase(D); }
int XShmPixmapFormat(Display* D) { return X11Calls.XShmPixmapFormat(D); }
// The server reads the shared memory after this returns, so the pixels must stay unchanged until
// it has done so; a true SendEvent asks for a completion event that tells when.
Bool XShmPutImage(Display* D, Drawable Target, GC G, XImage* I, int SourceX, int SourceY, int X, int Y,
                  unsigned Width, unsigned Height, Bool SendEvent) {
  return X11Calls.XShmPutImage(D, Target, G, I, SourceX, SourceY, X, Y, Width, Height, SendEvent);
}
Bool XShmQueryExtension(Display* D) { return X11Calls.XShmQueryExtension(D); }
Bool XShmQueryVersion(Display* D, int* Major, int* Minor, Bool* Pixmaps) {
  return X11Calls.XShmQueryVersion(D, Major, Minor, Pixmaps);
}

// The connection is the Display's own and ends with XCloseDisplay, so it must not be disconnected
// separately.
xcb_connection_t* XGetXCBConnection(Display* D) { return X11Calls.XGetXCBConnection(D); }

}  // extern "C"
