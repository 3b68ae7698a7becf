#pragma once
// The AT-SPI 2 bridge of the Linux widget sets: the program's windows as
// assistive technology on the accessibility bus sees them, spoken over D-Bus
// with sd-bus on the widget set's own loop (no thread, no other main loop).
//
// It connects without waiting: the session bus is asked for the
// accessibility bus's address, that bus is connected and the application
// registered with the registry as the answers come. Where the session bus
// cannot tell (there is none, it fails, or its answer is an error or cannot
// be connected) the address the display gives, if any, is connected instead.
// Where that fails too, or a bus goes away later, the bridge falls silent and
// the program runs on as if it had none; it never retries.
//
// The loop: Descriptor() is one descriptor (an epoll set over the buses) that
// becomes readable when the bridge has work; before sleeping the loop calls
// Prepare, which also gives the deadline of the bridge's next timeout, and
// after waking (the descriptor readable, or that deadline) Process. Requests
// to act are delivered afterwards by DeliverRequests, one at a time, to their
// window's DeliverRequest (see WidgetSet.h, Accessibility). AtspiLoop.h holds
// that turn of the loop for every widget set.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/widgetset/WidgetSet.h"

// A shown top-level window as the bridge needs it.
class TAtspiWindow {
 public:
  virtual ~TAtspiWindow() = default;
  // The window's tree (null: none).
  virtual TAccessible* AccessibleRoot() = 0;
  // Where the client area's top-left corner is on the screen now.
  virtual TPoint ClientOrigin() = 0;
  // Hands a request (AccessibleAction or AccessibleFocus) to the window's sink.
  virtual void DeliverRequest(const TWindowEvent& Event) = 0;
};

struct sd_bus;

class TAtspiBridge {
 public:
  // Begins connecting; null, at once, when there is neither a session bus to
  // ask nor a display's address to connect (or NO_AT_BRIDGE=1).
  // ApplicationName names the application object. DisplayAddress is the
  // accessibility bus's address as the display publishes it (on X, the root
  // window's AT_SPI_BUS), empty for none: any client of the display may have
  // written it, so it is used only if it is printable, at most
  // MaxDisplayAddressLength bytes long and local ("unix:" addresses alone).
  static std::unique_ptr<TAtspiBridge> Start(const std::string& ApplicationName,
                                             const std::string& DisplayAddress = {});
  static constexpr std::size_t MaxDisplayAddressLength = 4096;
  // NO_AT_BRIDGE=1: no bridge, and nothing looked up for one.
  static bool SwitchedOff();
  ~TAtspiBridge();
  TAtspiBridge(const TAtspiBridge&) = delete;
  TAtspiBridge& operator=(const TAtspiBridge&) = delete;

  int Descriptor() const { return Set; }
  // Sends what waits to be sent; the monotonic deadline (CLOCK_MONOTONIC, in
  // nanoseconds) by which Process must run even if nothing arrives.
  std::optional<std::int64_t> Prepare();
  // Reads and answers what the buses sent.
  void Process();
  // Hands the waiting requests to their windows; true when it delivered one.
  bool DeliverRequests();
  bool RequestsWaiting() const { return !Requests.empty(); }

  // A window shown, or about to go.
  void AddWindow(TAtspiWindow& Window);
  void RemoveWindow(TAtspiWindow& Window);
  // Announces Change of Object in Window's tree.
  void Changed(TAtspiWindow& Window, TAccessible& Object, TAccessibleChange Change);

  // The bridge is registered with the accessibility bus's registry.
  bool Registered() const { return IsRegistered; }

  // What an object path names: the application (Object null) or an object of
  // a window; none for a path that names nothing (any more).
  struct TTarget {
    TAtspiWindow* Window = nullptr;
    TAccessible* Object = nullptr;
  };
  std::optional<TTarget> Resolve(const char* Path);
  std::string PathOf(const TAccessible* Object) const;
  std::string PathOf(const TTarget& Target) const { return PathOf(Target.Object); }
  const std::string& ApplicationName() const { return AppName; }
  const std::vector<TAtspiWindow*>& Windows() const { return Shown; }
  const std::string& UniqueName() const { return BusName; }
  const std::string& DesktopName() const { return Desktop; }
  const std::string& DesktopPath() const { return DesktopObject; }
  std::int32_t ApplicationId = 0;  // set by the registry
  // The session bus's answer (null: an error), and the registry's.
  void AddressArrived(const char* Address);
  void Embedded(const char* DesktopName, const char* DesktopPath);
  // Queues a request; false while MaxAccessibleRequests wait.
  bool Request(TAtspiWindow& Window, TWindowEvent::TKind Kind, std::uint64_t Object, std::int32_t Action);

 private:
  explicit TAtspiBridge(const std::string& ApplicationName);
  bool ConnectAccessibilityBus(const char* Address);
  bool ConnectFallback();
  void Embed();
  bool Watch(sd_bus* Bus);
  void Silence();
  void Emit(const std::string& Path, const char* Interface, const char* Member, const char* Detail,
            std::int32_t Detail1, std::int32_t Detail2, const char* Type = nullptr, const void* Value = nullptr);
  void EmitChildrenChanged(const std::string& Path, const char* Which, std::int32_t Index, const std::string& Child);
  void AnnounceFocus(TAccessible& Object);
  void Remember(TAccessible& Object);
  void Forget(std::uint64_t Object);

  std::string AppName;
  std::string Fallback;  // the display's address, until the session bus has answered
  int Set = -1;
  sd_bus* Session = nullptr;  // until the accessibility bus's address has come
  sd_bus* A11y = nullptr;
  bool CloseSession = false;
  bool SessionWritable = false, A11yWritable = false;  // watched for writing as well
  bool EmbedSent = false;
  bool IsRegistered = false;
  std::string BusName, Desktop, DesktopObject;
  std::vector<TAtspiWindow*> Shown;
  std::unordered_map<TAtspiWindow*, std::uint64_t> ShownRoots;  // each window's root's id
  // What was last announced of each object: its states and its children.
  struct TKnown {
    TAccessibleStates States = 0;
    std::vector<std::uint64_t> Children;
  };
  std::unordered_map<std::uint64_t, TKnown> Known;
  struct TRequest {
    TAtspiWindow* Window;
    TWindowEvent Event;
  };
  std::deque<TRequest> Requests;
};
