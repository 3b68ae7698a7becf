#pragma once
// A stand-in Wayland compositor for one test, speaking the wire protocol by
// hand on a socket in a runtime directory of its own, or on a connection
// handed over to the client (WAYLAND_SOCKET). It offers wl_compositor,
// wl_shm, xdg_wm_base and wl_subcompositor (and xdg-decoration when asked), answers the registry
// and every sync, and configures a toplevel at its first commit, until the
// client reaches the script's step: there it posts a protocol error on the
// object the step's request went to and closes the connection, as a
// compositor does, or falls silent. One client at a time, served from a
// thread of its own until the object goes.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "harness/ChildProcess.h"

struct TFakeCompositorScript {
  enum class TStep {
    Never,           // serves on
    Connected,       // the connection, before any request (handed over: before the client starts)
    FirstRequest,    // the client's first request (wl_display.get_registry)
    SecondRegistry,  // a second wl_display.get_registry: another part of the client (libdecor) starting
    FirstCommit,     // the first wl_surface.commit, which asks for the toplevel's configure
    FirstFrame,      // the first commit after the toplevel's configure: the window's first pixels
  };
  enum class TAction { ProtocolError, Silence };
  TStep At = TStep::FirstRequest;
  TAction Then = TAction::Silence;
  bool OffersDecorations = true;  // zxdg_decoration_manager_v1; without it the client takes libdecor
  bool HandOver = false;          // the client gets its end of a connection made beforehand
  std::uint32_t ErrorCode = 0;
  std::string ErrorMessage;
};

class TFakeCompositor {
 public:
  explicit TFakeCompositor(TFakeCompositorScript Script);
  ~TFakeCompositor();
  TFakeCompositor(const TFakeCompositor&) = delete;
  TFakeCompositor& operator=(const TFakeCompositor&) = delete;

  // False (with Why) when the socket could not be made.
  bool Ready(std::string& Why) const;
  // WAYLAND_DISPLAY (a name in RuntimeDir()).
  std::string Display() const { return "wayland-stand-in"; }
  const std::string& RuntimeDir() const { return Dir; }
  // A client's environment: XDG_RUNTIME_DIR, and WAYLAND_DISPLAY or
  // WAYLAND_SOCKET naming this compositor; DISPLAY and SKY_WIDGET_SET unset.
  TChildProcess::TEnv ClientEnv() const;
  // The compositor as the client names it ("wayland-stand-in", "WAYLAND_SOCKET=5").
  std::string Name() const;
  // The object the protocol error was posted on ("wl_surface 3"); empty until then.
  std::string ErrorObject() const;
  // Whether a client reached the script's step.
  bool Reached() const { return StepReached; }

 private:
  void Serve();
  // Posts the error on Object (of Interface) at the step, as the script says.
  void PostError(std::string& Out, std::uint32_t Object, const std::string& Interface);

  TFakeCompositorScript Script;
  std::string Dir, Why;
  int Listener = -1;
  int Served = -1, ClientEnd = -1;  // a connection handed over
  int Wake[2] = {-1, -1};
  std::atomic<bool> StepReached{false};
  mutable std::mutex Lock;
  std::string Posted;
  std::thread Server;
};
