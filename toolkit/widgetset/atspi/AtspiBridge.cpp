// The bridge's connections and its events.
#include "AtspiBridge.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "AtspiObjects.h"
#include "AtspiTranslation.h"
#include "SdBusLibrary.h"  // last: routes the sd_bus_ calls

namespace {

int AddressReply(sd_bus_message* Reply, void* Self, sd_bus_error*) {
  const char* Address = nullptr;
  if (sd_bus_message_is_method_error(Reply, nullptr) || sd_bus_message_read(Reply, "s", &Address) < 0)
    Address = nullptr;
  static_cast<TAtspiBridge*>(Self)->AddressArrived(Address);
  return 0;
}

int EmbedReply(sd_bus_message* Reply, void* Self, sd_bus_error*) {
  const char* Name = nullptr;
  const char* Path = nullptr;
  if (!sd_bus_message_is_method_error(Reply, nullptr) && sd_bus_message_read(Reply, "(so)", &Name, &Path) >= 0)
    static_cast<TAtspiBridge*>(Self)->Embedded(Name, Path);
  return 0;
}

}  // namespace

// A session bus to ask, as sd_bus_open_user finds one, without loading anything.
static bool SessionBusNamed() {
  if (const char* Address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); Address && *Address) return true;
  const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat S{};
  return Runtime && *Runtime && stat((std::string(Runtime) + "/bus").c_str(), &S) == 0 && S_ISSOCK(S.st_mode);
}

bool TAtspiBridge::SwitchedOff() {
  const char* Off = std::getenv("NO_AT_BRIDGE");
  return Off && std::strcmp(Off, "1") == 0;
}

// Local addresses only (a list of "unix:" ones), printable: the value may come
// from any client of the display, and sd-bus would also follow an address
// that reaches the network or starts a program ("unixexec:").
static bool IsLocalBusAddress(std::string_view Address) {
  if (Address.empty() || Address.size() > TAtspiBridge::MaxDisplayAddressLength ||
      !std::all_of(Address.begin(), Address.end(), [](char C) { return C > ' ' && C < 0x7f; }))
    return false;
  for (std::size_t Start = 0;;) {
    const std::size_t End = Address.find(';', Start);
    if (!Address.substr(Start, End - Start).starts_with("unix:")) return false;
    if (End == std::string_view::npos) return true;
    Start = End + 1;
  }
}

// The session bus is asked first even where the display gives an address: it
// speaks for the session the program runs in, while the display's property
// may be left over from an earlier session on the same display; and since the
// bridge starts after the window is shown, its round trip costs start-up
// nothing.
std::unique_ptr<TAtspiBridge> TAtspiBridge::Start(const std::string& ApplicationName,
                                                  const std::string& DisplayAddress) {
  if (SwitchedOff()) return nullptr;
  const bool Session = SessionBusNamed(), Display = IsLocalBusAddress(DisplayAddress);
  if (!(Session || Display) || !LoadSdBusLibrary()) return nullptr;
  std::unique_ptr<TAtspiBridge> B(new TAtspiBridge(ApplicationName));
  if (B->Set < 0) return nullptr;
  if (Display) B->Fallback = DisplayAddress;
  if (Session && sd_bus_open_user(&B->Session) >= 0 &&
      sd_bus_call_method_async(B->Session, nullptr, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                               AddressReply, B.get(), "") >= 0 &&
      B->Watch(B->Session))
    return B;
  B->Silence();
  return B->ConnectFallback() ? std::move(B) : nullptr;
}

TAtspiBridge::TAtspiBridge(const std::string& ApplicationName)
    : AppName(ApplicationName), Set(epoll_create1(EPOLL_CLOEXEC)) {}

TAtspiBridge::~TAtspiBridge() {
  Silence();
  if (Set >= 0) close(Set);
}

bool TAtspiBridge::Watch(sd_bus* Bus) {
  epoll_event E{};
  E.events = EPOLLIN;
  E.data.ptr = Bus;
  return epoll_ctl(Set, EPOLL_CTL_ADD, sd_bus_get_fd(Bus), &E) == 0;
}

// Both connections closed, and nothing more to do: the program goes on as without a bridge.
void TAtspiBridge::Silence() {
  for (sd_bus** Bus : {&Session, &A11y})
    if (*Bus) {
      epoll_ctl(Set, EPOLL_CTL_DEL, sd_bus_get_fd(*Bus), nullptr);
      sd_bus_close(*Bus);
      sd_bus_unref(*Bus);
      *Bus = nullptr;
    }
  IsRegistered = false;
  Requests.clear();
}


void TAtspiBridge::AddressArrived(const char* Address) {
  CloseSession = true;
  if (Address && *Address && ConnectAccessibilityBus(Address)) {
    Fallback.clear();
    return;
  }
  if (Address && Fallback == Address) Fallback.clear();  // the same address fails the same way
  ConnectFallback();
}

// The display's address, once: false where there is none or it cannot be connected.
bool TAtspiBridge::ConnectFallback() {
  const std::string Address = std::move(Fallback);
  Fallback.clear();
  return !Address.empty() && ConnectAccessibilityBus(Address.c_str());
}

bool TAtspiBridge::ConnectAccessibilityBus(const char* Address) {
  if (sd_bus_new(&A11y) < 0) return false;
  if (sd_bus_set_address(A11y, Address) < 0 || sd_bus_set_bus_client(A11y, 1) < 0 || sd_bus_start(A11y) < 0 ||
      AddAtspiObjects(A11y, *this) < 0 || !Watch(A11y)) {
    sd_bus_unref(A11y);
    A11y = nullptr;
    return false;
  }
  return true;
}

// Once the bus has answered Hello the unique name is known without waiting.
void TAtspiBridge::Embed() {
  const char* Unique = nullptr;
  if (sd_bus_get_unique_name(A11y, &Unique) < 0 || !Unique) return;
  EmbedSent = true;
  BusName = Unique;
  sd_bus_call_method_async(A11y, nullptr, "org.a11y.atspi.Registry", AtspiRootPath, "org.a11y.atspi.Socket", "Embed",
                           EmbedReply, this, "(so)", Unique, AtspiRootPath);
}

// Events go out only once the registry knows the application (a client may
// drop those of an application it cannot find); then the active window and
// the focus as they are now, for the clients that listen already.
void TAtspiBridge::Embedded(const char* DesktopName, const char* DesktopPath) {
  Desktop = DesktopName;
  DesktopObject = DesktopPath;
  IsRegistered = true;
  for (TAtspiWindow* W : Shown)
    if (TAccessible* Root = W->AccessibleRoot()) AnnounceFocus(*Root);
}

void TAtspiBridge::AnnounceFocus(TAccessible& Object) {
  const TAccessibleStates S = Object.AccessibleStates();
  const std::string Path = PathOf(&Object);
  if (!Object.AccessibleParent() && (S & asActive)) {
    const std::string Name = Object.AccessibleName();
    Emit(Path, "org.a11y.atspi.Event.Object", "StateChanged", "active", 1, 0);
    Emit(Path, "org.a11y.atspi.Event.Window", "Activate", "", 0, 0, "s", Name.c_str());
  }
  if (Object.AccessibleParent() && (S & asFocused)) {
    Emit(Path, "org.a11y.atspi.Event.Object", "StateChanged", "focused", 1, 0);
    Emit(Path, "org.a11y.atspi.Event.Focus", "Focus", "", 0, 0);
  }
  for (std::size_t I = 0, N = Object.AccessibleChildCount(); I < N; ++I)
    if (TAccessible* Child = Object.AccessibleChild(I)) AnnounceFocus(*Child);
}

std::optional<std::int64_t> TAtspiBridge::Prepare() {
  std::optional<std::int64_t> Deadline;
  for (sd_bus* Bus : {Session, A11y}) {
    if (!Bus) continue;
    // Changed only when sd-bus wants something else: a tick's turn costs no call.
    const int Events = sd_bus_get_events(Bus);
    const bool Write = Events > 0 && (Events & POLLOUT);
    bool& Watching = Bus == A11y ? A11yWritable : SessionWritable;
    if (Write != Watching) {
      epoll_event E{};
      E.events = EPOLLIN | (Write ? std::uint32_t(EPOLLOUT) : 0u);
      E.data.ptr = Bus;
      epoll_ctl(Set, EPOLL_CTL_MOD, sd_bus_get_fd(Bus), &E);
      Watching = Write;
    }
    std::uint64_t Usec = 0;
    if (sd_bus_get_timeout(Bus, &Usec) >= 0 && Usec != UINT64_MAX) {
      const std::int64_t At = std::int64_t(std::min<std::uint64_t>(Usec, INT64_MAX / 1000)) * 1000;
      Deadline = Deadline ? std::min(*Deadline, At) : At;
    }
  }
  return Deadline;
}

void TAtspiBridge::Process() {
  for (sd_bus** Bus : {&Session, &A11y}) {
    if (!*Bus) continue;
    int R;
    // A bound on one turn's work, so that a flood cannot hold the loop.
    for (int Turns = 0; Turns < 256 && (R = sd_bus_process(*Bus, nullptr)) > 0; ++Turns) {
    }
    if (R < 0 || !sd_bus_is_open(*Bus)) {
      if (*Bus == A11y) {
        Silence();
        return;
      }
      // The session bus went, perhaps before it answered: the display's address, if any, in its place.
      CloseSession = true;
      if (!A11y) ConnectFallback();
    }
  }
  if (A11y && !EmbedSent && sd_bus_is_ready(A11y) > 0) Embed();
  if (CloseSession && Session) {
    CloseSession = false;
    epoll_ctl(Set, EPOLL_CTL_DEL, sd_bus_get_fd(Session), nullptr);
    sd_bus_close(Session);
    sd_bus_unref(Session);
    Session = nullptr;
    if (!A11y) Silence();
  }
}

std::optional<TAtspiBridge::TTarget> TAtspiBridge::Resolve(const char* Path) {
  if (!Path) return std::nullopt;
  if (std::strcmp(Path, AtspiRootPath) == 0) return TTarget{};
  const std::size_t Prefix = std::strlen(AtspiObjectPrefix);
  if (std::strncmp(Path, AtspiObjectPrefix, Prefix) != 0 || Path[Prefix] != '/') return std::nullopt;
  const char* Digits = Path + Prefix + 1;
  const char* End = Digits + std::strlen(Digits);
  std::uint64_t Id = 0;
  const auto [Stop, Error] = std::from_chars(Digits, End, Id);
  if (Error != std::errc{} || Stop != End || Digits == End) return std::nullopt;
  for (TAtspiWindow* W : Shown)
    if (TAccessible* Root = W->AccessibleRoot())
      if (TAccessible* Found = Root->FindAccessible(Id)) return TTarget{W, Found};
  return std::nullopt;
}

std::string TAtspiBridge::PathOf(const TAccessible* Object) const {
  return Object ? std::string(AtspiObjectPrefix) + "/" + std::to_string(Object->AccessibleId()) : AtspiRootPath;
}

bool TAtspiBridge::Request(TAtspiWindow& Window, TWindowEvent::TKind Kind, std::uint64_t Object, std::int32_t Action) {
  if (Requests.size() >= MaxAccessibleRequests) return false;
  TWindowEvent E;
  E.Kind = Kind;
  E.Object = Object;
  E.Action = Action;
  Requests.push_back({&Window, E});
  return true;
}

bool TAtspiBridge::DeliverRequests() {
  bool Delivered = false;
  while (!Requests.empty()) {
    const TRequest R = Requests.front();
    Requests.pop_front();
    if (std::find(Shown.begin(), Shown.end(), R.Window) == Shown.end()) continue;  // gone meanwhile
    R.Window->DeliverRequest(R.Event);  // may run a nested loop, or destroy windows
    Delivered = true;
  }
  return Delivered;
}

void TAtspiBridge::Remember(TAccessible& Object) {
  TKnown& K = Known[Object.AccessibleId()];
  K.States = Object.AccessibleStates();
  K.Children.clear();
  for (std::size_t I = 0, N = Object.AccessibleChildCount(); I < N; ++I)
    if (TAccessible* Child = Object.AccessibleChild(I)) {
      K.Children.push_back(Child->AccessibleId());
      Remember(*Child);
    }
}

// By what was announced alone: the objects may be going already.
void TAtspiBridge::Forget(std::uint64_t Object) {
  const auto It = Known.find(Object);
  if (It == Known.end()) return;
  const std::vector<std::uint64_t> Children = std::move(It->second.Children);
  Known.erase(It);
  for (std::uint64_t Child : Children) Forget(Child);
}

void TAtspiBridge::AddWindow(TAtspiWindow& Window) {
  if (std::find(Shown.begin(), Shown.end(), &Window) != Shown.end()) return;
  Shown.push_back(&Window);
  TAccessible* Root = Window.AccessibleRoot();
  if (!Root) return;
  ShownRoots[&Window] = Root->AccessibleId();
  Remember(*Root);
  if (!A11y) return;
  const std::string Path = PathOf(Root);
  EmitChildrenChanged(AtspiRootPath, "add", std::int32_t(Shown.size() - 1), Path);
  const std::string Name = Root->AccessibleName();
  Emit(Path, "org.a11y.atspi.Event.Window", "Create", "", 0, 0, "s", Name.c_str());
}

// The window's tree may be going already (its form is being destroyed): only
// what was announced of it is used.
void TAtspiBridge::RemoveWindow(TAtspiWindow& Window) {
  const auto It = std::find(Shown.begin(), Shown.end(), &Window);
  if (It == Shown.end()) return;
  const std::int32_t Index = std::int32_t(It - Shown.begin());
  Shown.erase(It);
  std::erase_if(Requests, [&](const TRequest& R) { return R.Window == &Window; });
  const auto Root = ShownRoots.find(&Window);
  if (Root == ShownRoots.end()) return;
  const std::uint64_t Id = Root->second;
  ShownRoots.erase(Root);
  Forget(Id);
  const std::string Path = std::string(AtspiObjectPrefix) + "/" + std::to_string(Id);
  Emit(Path, "org.a11y.atspi.Event.Window", "Destroy", "", 0, 0, "s", "");
  EmitChildrenChanged(AtspiRootPath, "remove", Index, Path);
}

void TAtspiBridge::Changed(TAtspiWindow& Window, TAccessible& Object, TAccessibleChange Change) {
  if (std::find(Shown.begin(), Shown.end(), &Window) == Shown.end()) return;
  const std::string Path = PathOf(&Object);
  TKnown& K = Known[Object.AccessibleId()];
  switch (Change) {
    case TAccessibleChange::Name: {
      const std::string Name = Object.AccessibleName();
      Emit(Path, "org.a11y.atspi.Event.Object", "PropertyChange", "accessible-name", 0, 0, "s", Name.c_str());
      return;
    }
    case TAccessibleChange::Bounds: {
      Emit(Path, "org.a11y.atspi.Event.Object", "BoundsChanged", "", 0, 0);
      return;
    }
    case TAccessibleChange::States: {
      const TAccessibleStates Now = Object.AccessibleStates();
      const std::vector<TAtspiStateChange> Changes = AtspiStateChanges(K.States, Now);
      K.States = Now;
      const bool Window = !Object.AccessibleParent();
      for (const TAtspiStateChange& C : Changes) {
        Emit(Path, "org.a11y.atspi.Event.Object", "StateChanged", std::string(C.Name).c_str(), C.Now, 0);
        if (Window && C.Name == "active") {
          const std::string Name = Object.AccessibleName();
          Emit(Path, "org.a11y.atspi.Event.Window", C.Now ? "Activate" : "Deactivate", "", 0, 0, "s", Name.c_str());
        }
        if (!Window && C.Name == "focused" && C.Now) Emit(Path, "org.a11y.atspi.Event.Focus", "Focus", "", 0, 0);
      }
      return;
    }
    case TAccessibleChange::Children: {
      const std::vector<std::uint64_t> Old = K.Children;  // Remember below may move K
      std::vector<std::uint64_t> Now;
      for (std::size_t I = 0, N = Object.AccessibleChildCount(); I < N; ++I)
        if (TAccessible* Child = Object.AccessibleChild(I)) Now.push_back(Child->AccessibleId());
      for (std::size_t I = 0; I < Old.size(); ++I)
        if (std::find(Now.begin(), Now.end(), Old[I]) == Now.end()) {
          EmitChildrenChanged(Path, "remove", std::int32_t(I), std::string(AtspiObjectPrefix) + "/" + std::to_string(Old[I]));
          Forget(Old[I]);
        }
      for (std::size_t I = 0; I < Now.size(); ++I)
        if (std::find(Old.begin(), Old.end(), Now[I]) == Old.end()) {
          TAccessible* Child = Object.AccessibleChild(I);
          Remember(*Child);
          EmitChildrenChanged(Path, "add", std::int32_t(I), PathOf(Child));
        }
      Known[Object.AccessibleId()].Children = std::move(Now);
      return;
    }
  }
}

// An event: the signal (siiva{sv}) with the detail, two numbers, a value
// (Type and Value: one basic value; none: the number 0) and no properties.
void TAtspiBridge::Emit(const std::string& Path, const char* Interface, const char* Member, const char* Detail,
                        std::int32_t Detail1, std::int32_t Detail2, const char* Type, const void* Value) {
  if (!A11y || !IsRegistered) return;
  sd_bus_message* M = nullptr;
  const std::int32_t Zero = 0;
  if (!Type) {
    Type = "i";
    Value = &Zero;
  }
  if (sd_bus_message_new_signal(A11y, &M, Path.c_str(), Interface, Member) >= 0 &&
      sd_bus_message_append(M, "sii", Detail, Detail1, Detail2) >= 0 &&
      sd_bus_message_open_container(M, 'v', Type) >= 0 && sd_bus_message_append_basic(M, Type[0], Value) >= 0 &&
      sd_bus_message_close_container(M) >= 0 && sd_bus_message_append(M, "a{sv}", 0) >= 0)
    sd_bus_send(A11y, M, nullptr);
  sd_bus_message_unref(M);
}

void TAtspiBridge::EmitChildrenChanged(const std::string& Path, const char* Which, std::int32_t Index,
                                       const std::string& Child) {
  if (!A11y || !IsRegistered) return;
  sd_bus_message* M = nullptr;
  if (sd_bus_message_new_signal(A11y, &M, Path.c_str(), "org.a11y.atspi.Event.Object", "ChildrenChanged") >= 0 &&
      sd_bus_message_append(M, "sii", Which, Index, 0) >= 0 && sd_bus_message_open_container(M, 'v', "(so)") >= 0 &&
      sd_bus_message_append(M, "(so)", BusName.c_str(), Child.c_str()) >= 0 &&
      sd_bus_message_close_container(M) >= 0 && sd_bus_message_append(M, "a{sv}", 0) >= 0)
    sd_bus_send(A11y, M, nullptr);
  sd_bus_message_unref(M);
}
