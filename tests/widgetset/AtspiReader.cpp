// The reader's blocking calls, through sd-bus.
#include "AtspiReader.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "toolkit/widgetset/atspi/AtspiTranslation.h"

namespace {

// Reads this process's own accessible tree back over D-Bus and asks for actions on its objects.
// The session bus gives the address of the accessibility bus, where a second connection looks up
// the program by its process id and then walks the tree down from the first window. The program's
// answers come from the widget set's loop, so the looping reader makes these blocking calls on a
// second thread while its caller turns that loop. Connect must succeed before the other calls,
// which use Bus unchecked.
constexpr const char* Root = "/org/a11y/atspi/accessible/root";
constexpr std::uint64_t CallTimeout = 2000000;  // us: a call the loop does not answer fails

// One call's reply (null on an error), unreferenced when it goes.
struct TReply {
  sd_bus_message* M = nullptr;
  // Unref accepts null, so a failed call needs no check. Strings read from the message point into
  // it and must be copied before this runs.
  ~TReply() { sd_bus_message_unref(M); }
};

}  // namespace

TAtspiReader::~TAtspiReader() {
  if (Bus) sd_bus_flush_close_unref(Bus);
}

bool TAtspiReader::Connect(std::string& Why) {
  sd_bus* Session = nullptr;
  if (sd_bus_open_user(&Session) < 0) {
    Why = "no session bus (the accessibility case runs under tests/atspi/on-desktop.sh)";
    return false;
  }
  sd_bus_message* Reply = nullptr;
  const char* Address = nullptr;
  const int R = sd_bus_call_method(Session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                   &Reply, "");
  // Address points into Reply, so the text is copied before the reply is released.
  std::string Copy;
  if (R >= 0 && sd_bus_message_read(Reply, "s", &Address) >= 0 && Address) Copy = Address;
  sd_bus_message_unref(Reply);
  sd_bus_flush_close_unref(Session);
  if (Copy.empty()) {
    Why = "no accessibility bus";
    return false;
  }
  // Address and client mode must be set before the start; client mode makes sd-bus say Hello and
  // get the unique name FindApplication compares with. If a later step fails, Bus is already set
  // and the destructor releases it.
  if (sd_bus_new(&Bus) < 0 || sd_bus_set_address(Bus, Copy.c_str()) < 0 || sd_bus_set_bus_client(Bus, 1) < 0 ||
      sd_bus_set_method_call_timeout(Bus, CallTimeout) < 0 || sd_bus_start(Bus) < 0) {
    Why = "cannot connect to the accessibility bus";
    return false;
  }
  return true;
}

// The process's own name: the one connection of this process that is not ours.
bool TAtspiReader::FindApplication() {
  if (!Application.empty()) return true;
  const char* Self = nullptr;
  if (sd_bus_get_unique_name(Bus, &Self) < 0) return false;
  TReply Names;
  if (sd_bus_call_method(Bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                         nullptr, &Names.M, "") < 0 ||
      sd_bus_message_enter_container(Names.M, 'a', "s") < 0)
    return false;
  const char* Name = nullptr;
  while (sd_bus_message_read(Names.M, "s", &Name) > 0) {
    // Names without a leading colon are well-known aliases of connections also listed by unique
    // name. The reader's own connection has the same process id as the program's, so it must be
    // left out by name.
    if (Name[0] != ':' || std::string(Name) == Self) continue;
    TReply Pid;
    std::uint32_t P = 0;
    if (sd_bus_call_method(Bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", nullptr, &Pid.M, "s", Name) >= 0 &&
        sd_bus_message_read(Pid.M, "u", &P) >= 0 && P == std::uint32_t(getpid())) {
      Application = Name;
      return true;
    }
  }
  return false;
}

std::optional<TAccessibleNode> TAtspiReader::Read(const std::string& Path, int Depth) {
  // The window is depth 0, so depth 16 is still read and 17 fails the whole read. This also ends a
  // tree that loops back on itself.
  if (Depth > 16) return std::nullopt;
  const char* App = Application.c_str();
  const char* P = Path.c_str();
  TAccessibleNode Node;
  {
    TReply Name;
    const char* Text = nullptr;
    if (sd_bus_get_property(Bus, App, P, "org.a11y.atspi.Accessible", "Name", nullptr, &Name.M, "s") < 0 ||
        sd_bus_message_read(Name.M, "s", &Text) < 0)  // the reply stands inside the variant
      return std::nullopt;
    Node.Name = Text;
  }
  {
    TReply Role;
    std::uint32_t Number = 0;
    if (sd_bus_call_method(Bus, App, P, "org.a11y.atspi.Accessible", "GetRole", nullptr, &Role.M, "") < 0 ||
        sd_bus_message_read(Role.M, "u", &Number) < 0 || !AccessibleRoleOf(Number))
      return std::nullopt;
    Node.Role = *AccessibleRoleOf(Number);
  }
  {
    TReply State;
    std::array<std::uint32_t, 2> Words{};
    // AT-SPI sends the states as 64 bits in two 32-bit words; the 2 is the element count sd-bus
    // needs for the array.
    if (sd_bus_call_method(Bus, App, P, "org.a11y.atspi.Accessible", "GetState", nullptr, &State.M, "") < 0 ||
        sd_bus_message_read(State.M, "au", 2, &Words[0], &Words[1]) < 0)
      return std::nullopt;
    Node.States = AccessibleStatesOf(Words);
  }
  {
    TReply Extents;
    std::int32_t X = 0, Y = 0, W = 0, H = 0;
    if (sd_bus_call_method(Bus, App, P, "org.a11y.atspi.Component", "GetExtents", nullptr, &Extents.M, "u", 0u) < 0 ||
        sd_bus_message_read(Extents.M, "(iiii)", &X, &Y, &W, &H) < 0)
      return std::nullopt;
    // Position and size become edges: 40, 30, 120, 80 gives {40, 30, 160, 110}.
    Node.ScreenBounds = {X, Y, X + W, Y + H};
  }
  {
    TReply Actions;  // an object without the Action interface has none
    if (sd_bus_call_method(Bus, App, P, "org.a11y.atspi.Action", "GetActions", nullptr, &Actions.M, "") >= 0 &&
        sd_bus_message_enter_container(Actions.M, 'a', "(sss)") >= 0) {
      const char *Name = nullptr, *Description = nullptr, *Keys = nullptr;
      while (sd_bus_message_read(Actions.M, "(sss)", &Name, &Description, &Keys) > 0) Node.Actions.push_back(Name);
    }
  }
  // The paths are copied out first, so no list reply stays held during the recursion.
  std::vector<std::string> Children;
  {
    TReply List;
    if (sd_bus_call_method(Bus, App, P, "org.a11y.atspi.Accessible", "GetChildren", nullptr, &List.M, "") < 0 ||
        sd_bus_message_enter_container(List.M, 'a', "(so)") < 0)
      return std::nullopt;
    const char *Owner = nullptr, *ChildPath = nullptr;
    while (sd_bus_message_read(List.M, "(so)", &Owner, &ChildPath) > 0) Children.push_back(ChildPath);
  }
  for (const std::string& C : Children) {
    std::optional<TAccessibleNode> Child = Read(C, Depth + 1);
    // One unreadable child fails the whole tree, so a caller never gets a partial one.
    if (!Child) return std::nullopt;
    Node.Children.push_back(std::move(*Child));
  }
  return Node;
}

std::optional<TAccessibleNode> TAtspiReader::FirstWindow() {
  // The process registers once its loop has turned after the window was
  // shown: ask again until it has, for as long as the caller waits.
  for (int Try = 0; Try < 200; ++Try) {
    if (FindApplication()) {
      TReply Child;
      const char *Owner = nullptr, *Path = nullptr;
      // AT-SPI answers with the null path when there is no such child, which counts as not ready
      // yet. Once a window is found, its read is final: a failure there is returned, not retried.
      if (sd_bus_call_method(Bus, Application.c_str(), Root, "org.a11y.atspi.Accessible", "GetChildAtIndex", nullptr,
                             &Child.M, "i", 0) >= 0 &&
          sd_bus_message_read(Child.M, "(so)", &Owner, &Path) >= 0 && std::string(Path) != "/org/a11y/atspi/null")
        return Read(Path, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

bool TAtspiReader::DoAction(std::uint64_t Object, std::int32_t Index) {
  if (!FindApplication()) return false;
  const std::string Path = "/org/a11y/atspi/accessible/" + std::to_string(Object);
  TReply Reply;
  // sd-bus stores a "b" in an int, so a C++ bool would be too small.
  int Taken = 0;
  return sd_bus_call_method(Bus, Application.c_str(), Path.c_str(), "org.a11y.atspi.Action", "DoAction", nullptr,
                            &Reply.M, "i", Index) >= 0 &&
         sd_bus_message_read(Reply.M, "b", &Taken) >= 0 && Taken;
}

// The 10 ms limit on each wait lets the loop notice Done even when no event arrives. Result is
// written before Done is set, and the join comes before it is read and before the captured locals
// go.
template <class T>
T TAtspiLoopingReader::WhileLooping(TWidgetSet& Set, const std::function<T()>& Call) {
  std::optional<T> Result;
  std::atomic<bool> Done = false;
  std::thread Client([&] {
    Result = Call();
    Done = true;
  });
  while (!Done) Set.WaitEvents(Set.Now() + std::chrono::milliseconds(10));
  Client.join();
  return *Result;
}

// False means only that there was no connection. A tree that could not be read returns true with
// Tree empty and Why filled, so the caller can tell the two apart.
bool TAtspiLoopingReader::ReadTree(TWidgetSet& Set, std::optional<TAccessibleNode>& Tree, std::string& Why) {
  if (!Reader) {
    auto R = std::make_unique<TAtspiReader>();
    if (!R->Connect(Why)) return false;
    Reader = std::move(R);
  }
  Tree = WhileLooping<std::optional<TAccessibleNode>>(Set, [&] { return Reader->FirstWindow(); });
  if (!Tree) Why = "the program's tree could not be read";
  return true;
}

// False without a call until a ReadTree has connected.
bool TAtspiLoopingReader::RequestAction(TWidgetSet& Set, std::uint64_t Object, std::int32_t Action) {
  return Reader && WhileLooping<bool>(Set, [&] { return Reader->DoAction(Object, Action); });
}
