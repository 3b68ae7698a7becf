#include "WaylandDecor.h"

#include <dlfcn.h>

#include "toolkit/base/StepBound.h"
#include "toolkit/widgetset/SystemLibrary.h"

TDecorTable Decor;

namespace {

template <class F>
bool Resolve(void* Handle, F& Function, const char* Name) {
  Function = reinterpret_cast<F>(dlsym(Handle, Name));
  return Function != nullptr;
}

bool Load() {
  void* H = OpenSystemLibrary("libdecor-0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!H) return false;
  TDecorTable& T = Decor;
  return Resolve(H, T.New, "libdecor_new") && Resolve(H, T.Unref, "libdecor_unref") &&
         Resolve(H, T.Decorate, "libdecor_decorate") && Resolve(H, T.FrameUnref, "libdecor_frame_unref") &&
         Resolve(H, T.FrameSetParent, "libdecor_frame_set_parent") &&
         Resolve(H, T.FrameSetTitle, "libdecor_frame_set_title") &&
         Resolve(H, T.FrameSetAppId, "libdecor_frame_set_app_id") &&
         Resolve(H, T.FrameSetMinContentSize, "libdecor_frame_set_min_content_size") &&
         Resolve(H, T.FrameSetMaxContentSize, "libdecor_frame_set_max_content_size") &&
         Resolve(H, T.FrameUnsetCapabilities, "libdecor_frame_unset_capabilities") &&
         Resolve(H, T.FrameCommit, "libdecor_frame_commit") && Resolve(H, T.FrameMap, "libdecor_frame_map") &&
         Resolve(H, T.StateNew, "libdecor_state_new") && Resolve(H, T.StateFree, "libdecor_state_free") &&
         Resolve(H, T.ConfigurationGetContentSize, "libdecor_configuration_get_content_size");
}

TWaylandContext* Errors = nullptr;  // the one context, named in a fatal error's line

libdecor_interface Interface = [] {
  libdecor_interface I{};
  I.error = [](libdecor*, libdecor_error, const char* Message) {
    WaylandFail("the Wayland compositor \"" + (Errors ? Errors->Name : std::string()) +
                "\" failed the title bars (libdecor): " + (Message ? Message : "no reason given"));
  };
  return I;
}();

}  // namespace

libdecor* StartDecor(TWaylandContext& C) {
  // Its requests are answered in the start-up's next round trip, but its
  // plugins start inside it, and one may wait on the compositor (a toolkit's
  // own connection) or run on: bounded as a step of its own.
  const TStepBound Bound("libdecor's start (the title bars)");
  if (!Load()) return nullptr;
  Errors = &C;
  return Decor.New(C.Display, &Interface);
}
