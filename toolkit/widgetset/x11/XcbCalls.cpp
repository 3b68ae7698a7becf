// libxcb's and libxcb-shm's functions as the X11 widget set calls them,
// passed on to the libraries loaded by LoadX11Libraries.
#include "X11LibraryCalls.h"

extern "C" {

uint32_t xcb_generate_id(xcb_connection_t* X) { return X11Calls.xcb_generate_id(X); }
xcb_get_input_focus_cookie_t xcb_get_input_focus(xcb_connection_t* X) { return X11Calls.xcb_get_input_focus(X); }
xcb_get_input_focus_reply_t* xcb_get_input_focus_reply(xcb_connection_t* X, xcb_get_input_focus_cookie_t Cookie,
                                                       xcb_generic_error_t** Error) {
  return X11Calls.xcb_get_input_focus_reply(X, Cookie, Error);
}
xcb_generic_error_t* xcb_request_check(xcb_connection_t* X, xcb_void_cookie_t Cookie) {
  return X11Calls.xcb_request_check(X, Cookie);
}

xcb_void_cookie_t xcb_shm_attach_fd_checked(xcb_connection_t* X, xcb_shm_seg_t Segment, int32_t Fd,
                                            uint8_t ReadOnly) {
  return X11Calls.xcb_shm_attach_fd_checked(X, Segment, Fd, ReadOnly);
}

}  // extern "C"
