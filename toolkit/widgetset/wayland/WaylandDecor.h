#pragma once
// libdecor, which draws a title bar and frame around a toplevel on
// compositors that draw none (no xdg-decoration): loaded only there, and the
// windows go without a title bar where it is not installed.

#include "WaylandContext.h"

#include <libdecor-0/libdecor.h>

struct TDecorTable {
  libdecor* (*New)(wl_display*, libdecor_interface*);
  void (*Unref)(libdecor*);
  libdecor_frame* (*Decorate)(libdecor*, wl_surface*, libdecor_frame_interface*, void*);
  void (*FrameUnref)(libdecor_frame*);
  void (*FrameSetParent)(libdecor_frame*, libdecor_frame*);
  void (*FrameSetTitle)(libdecor_frame*, const char*);
  void (*FrameSetAppId)(libdecor_frame*, const char*);
  void (*FrameSetMinContentSize)(libdecor_frame*, int, int);
  void (*FrameSetMaxContentSize)(libdecor_frame*, int, int);
  void (*FrameUnsetCapabilities)(libdecor_frame*, libdecor_capabilities);
  void (*FrameCommit)(libdecor_frame*, libdecor_state*, libdecor_configuration*);
  void (*FrameMap)(libdecor_frame*);
  libdecor_state* (*StateNew)(int, int);
  void (*StateFree)(libdecor_state*);
  bool (*ConfigurationGetContentSize)(libdecor_configuration*, libdecor_frame*, int*, int*);
};
extern TDecorTable Decor;

// Loads libdecor and starts it on the connection, within the start-up's
// bound of a step; null where it cannot be had. Its fatal errors end the
// process with one line.
libdecor* StartDecor(TWaylandContext& Context);
