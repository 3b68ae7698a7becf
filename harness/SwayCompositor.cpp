/*
 * Runs sway without a screen in a temporary runtime directory and drives it through command-line
 * tools and a VNC connection. StartCompositor comes first: it makes the directory and finds the
 * socket names on which ClientEnv, Command and Tree build. AddSeatDevices then starts wayvnc,
 * whose socket Pointer connects to on first use. Window positions and titles are taken from the
 * JSON tree by plain text search, which depends on the order in which sway writes its keys.
 */
#include "SwayCompositor.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "WaitUntil.h"

namespace {

// The unprivileged user sway runs as under root.
constexpr uid_t Nobody = 65534;

// setpriv changes the ids and then executes the command in the same process, so the pid, signals
// and output seen by TChildProcess are those of the command itself.
std::vector<std::string> AsUser(std::vector<std::string> Argv) {
  if (geteuid() != 0) return Argv;
  std::vector<std::string> Wrapped = {"setpriv", "--reuid=" + std::to_string(Nobody),
                                      "--regid=" + std::to_string(Nobody), "--clear-groups"};
  Wrapped.insert(Wrapped.end(), Argv.begin(), Argv.end());
  return Wrapped;
}

// The file in Dir whose name starts with Prefix and is no lock file.
std::string FindEntry(const std::string& Dir, const std::string& Prefix) {
  // With an error code, a directory that cannot be opened gives an empty range and so an empty
  // name, not an exception.
  std::error_code Error;
  for (const auto& E : std::filesystem::directory_iterator(Dir, Error)) {
    const std::string Name = E.path().filename().string();
    if (Name.rfind(Prefix, 0) == 0 && Name.find(".lock") == std::string::npos && E.is_socket()) return Name;
  }
  return "";
}

// The number after "Key": in Text from At on.
std::int32_t NumberAfter(const std::string& Text, std::size_t At, const std::string& Key) {
  const std::size_t K = Text.find("\"" + Key + "\":", At);
  // The 3 covers two quotes and the colon: for the key x in "x": 309, the offset 1 + 3 lands on
  // the space, which strtol skips. A missing key gives 0.
  return K == std::string::npos ? 0 : std::int32_t(std::strtol(Text.c_str() + K + Key.size() + 3, nullptr, 10));
}

}  // namespace

bool TSwayCompositor::Installed() {
  for (const char* P : {"sway", "swaymsg", "wayvnc", "grim", "wtype"})
    if (!ProgramInstalled(P)) return false;
  return geteuid() != 0 || ProgramInstalled("setpriv");
}

bool TSwayCompositor::StartCompositor(std::string& Why) {
  char Template[] = "/tmp/sky-sway-XXXXXX";
  // mkdtemp writes the final name into Template. The comma expression stores the reason in Why and
  // yields false, as in the failures below.
  if (!mkdtemp(Template)) return Why = "no runtime directory", false;
  Dir = Template;
  {
    // The enclosing block closes the stream, so the settings are written out before sway starts
    // and reads them.
    std::ofstream Config(Dir + "/config");
    Config << "xwayland disable\n"
              "output HEADLESS-1 resolution 1280x1024 position 0 0\n"
              "default_border none\n"
              "default_floating_border none\n"
              "focus_follows_mouse no\n"
              "floating_minimum_size 1 x 1\n"
              "for_window [app_id=\"sky\"] floating enable, move position 309 186\n"
              "for_window [app_id=\"skyconformance\"] floating enable, move position 40 30\n";
    std::ofstream(Dir + "/wayvnc.conf");
  }
  // Under root the files keep root as owner and only the directory is handed over, so sway's user
  // needs the read bit for others.
  chmod((Dir + "/config").c_str(), 0644);
  chmod((Dir + "/wayvnc.conf").c_str(), 0644);
  if (geteuid() == 0 && chown(Dir.c_str(), Nobody, Nobody) != 0) return Why = "cannot hand the runtime directory over", false;
  chmod(Dir.c_str(), 0700);
  // The entries with nullopt remove the outer session's display and socket variables, so sway and
  // what it starts cannot connect to the desktop the test runs in.
  const TChildProcess::TEnv Env = {{"XDG_RUNTIME_DIR", Dir},     {"WLR_BACKENDS", "headless"},
                                   {"WLR_LIBINPUT_NO_DEVICES", "1"}, {"WLR_RENDERER", "pixman"},
                                   {"DISPLAY", std::nullopt},      {"WAYLAND_DISPLAY", std::nullopt},
                                   {"WAYLAND_SOCKET", std::nullopt}, {"SWAYSOCK", std::nullopt},
                                   {"HOME", Dir}};
  Sway = std::make_unique<TChildProcess>(AsUser({"sway", "-c", Dir + "/config"}), Env);
  // sway chooses the socket names itself, so the directory is polled until both sockets have
  // appeared.
  if (!WaitUntil([&] {
        SocketName = FindEntry(Dir, "wayland-");
        IpcSocket = FindEntry(Dir, "sway-ipc.");
        return !SocketName.empty() && !IpcSocket.empty();
      }, 20000) || !Sway->Running())
    return Why = "sway did not start: " + Sway->Stderr().substr(0, 400), false;
  return true;
}

bool TSwayCompositor::AddSeatDevices(std::string& Why) {
  TChildProcess::TEnv VncEnv = ClientEnv();
  VncEnv.push_back({"HOME", Dir});
  VncServer = std::make_unique<TChildProcess>(
      AsUser({"wayvnc", "-C", Dir + "/wayvnc.conf", "-u", Dir + "/vnc"}), VncEnv);
  std::string Seats;
  // The capabilities are a bit mask, 1 for a pointer plus 2 for a keyboard. Both come from wayvnc,
  // as the headless backend has no input devices.
  if (!WaitUntil([&] {
        Run({"swaymsg", "-s", Dir + "/" + IpcSocket, "-t", "get_seats"}, &Seats);
        return Seats.find("\"capabilities\": 3") != std::string::npos;
      }, 20000))
    return Why = "wayvnc gave the seat no pointer and keyboard: " + VncServer->Stderr().substr(0, 400), false;
  // The pointer is drawn into the output, and so into every picture: it waits
  // in the corner, away from the windows.
  return Command("seat seat0 cursor set 1279 1023") || (Why = "swaymsg failed", false);
}

void TSwayCompositor::Kill() {
  // The object and its directory stay until the destructor, and the wait reaps the process so that
  // it no longer counts as running.
  if (Sway) Sway->Signal(SIGKILL);
  if (Sway) Sway->WaitExit(5000);
}

TSwayCompositor::~TSwayCompositor() {
  // Clients go before the compositor they are connected to, and the directory with the sockets
  // goes last.
  if (Vnc >= 0) close(Vnc);
  VncServer.reset();
  Sway.reset();
  std::error_code Error;
  if (!Dir.empty()) std::filesystem::remove_all(Dir, Error);
}

// WAYLAND_DISPLAY is a bare name that clients look up in XDG_RUNTIME_DIR, so the two belong
// together. Without DISPLAY a client cannot fall back to X11.
TChildProcess::TEnv TSwayCompositor::ClientEnv() const {
  return {{"XDG_RUNTIME_DIR", Dir}, {"WAYLAND_DISPLAY", SocketName}, {"WAYLAND_SOCKET", std::nullopt},
          {"DISPLAY", std::nullopt}, {"SKY_WIDGET_SET", std::nullopt}};
}

int TSwayCompositor::Run(const std::vector<std::string>& Argv, std::string* Out) {
  TChildProcess P(Argv, ClientEnv());
  // On timeout Out is left untouched, and the destructor of P kills the program.
  if (!P.WaitExit(20000)) return -1;
  if (Out) *Out = P.Stdout();
  return P.ExitStatus();
}

bool TSwayCompositor::Command(const std::string& Text) {
  return Run({"swaymsg", "-s", Dir + "/" + IpcSocket, Text}) == 0;
}

std::string TSwayCompositor::Tree() {
  std::string Out;
  Run({"swaymsg", "-s", Dir + "/" + IpcSocket, "-t", "get_tree"}, &Out);
  return Out;
}

bool TSwayCompositor::Capture(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                              const std::string& Path) {
  // grim takes the area as "X,Y WxH", for example "309,186 625x458".
  const std::string Geometry = std::to_string(X) + "," + std::to_string(Y) + " " + std::to_string(Width) + "x" +
                               std::to_string(Height);
  return Run({"grim", "-t", "png", "-l", "0", "-g", Geometry, Path}) == 0;
}

bool TSwayCompositor::Key(const std::string& Name) { return Run({"wtype", "-k", Name}) == 0; }

bool FindSwayWindow(const std::string& Tree, const std::string& AppId, TSwayWindow& Window) {
  // sway writes a window's rect, then its title, then its app_id.
  const std::size_t App = Tree.find("\"app_id\": \"" + AppId + "\"");
  if (App == std::string::npos) return false;
  // Searching backwards from app_id finds the nearest rect before it. The opening quote in the
  // pattern keeps "window_rect" from matching.
  const std::size_t Rect = Tree.rfind("\"rect\":", App);
  const std::size_t Name = Tree.rfind("\"name\": \"", App);
  if (Rect == std::string::npos || Name == std::string::npos) return false;
  const std::size_t TitleEnd = Tree.find('"', Name + 9);
  // The pattern up to and including the title's opening quote is 9 characters long.
  Window.Title = Tree.substr(Name + 9, TitleEnd - Name - 9);
  Window.X = NumberAfter(Tree, Rect, "x");
  Window.Y = NumberAfter(Tree, Rect, "y");
  // The position comes from rect, but the size from window_rect, which describes the content
  // inside it. If that key is missing, width and height become 0.
  const std::size_t Content = Tree.find("\"window_rect\":", Rect);
  Window.Width = NumberAfter(Tree, Content, "width");
  Window.Height = NumberAfter(Tree, Content, "height");
  return true;
}

namespace {

// Reads exactly Size bytes within 10 s.
bool ReadAll(int Fd, void* To, std::size_t Size) {
  auto* P = static_cast<unsigned char*>(To);
  while (Size > 0) {
    pollfd Ready{Fd, POLLIN, 0};
    if (poll(&Ready, 1, 10000) != 1) return false;
    // A stream socket may deliver less than asked, so P and Size move on by what came. A result of
    // 0 means the other end has closed.
    const ssize_t N = read(Fd, P, Size);
    if (N <= 0) return false;
    P += N;
    Size -= std::size_t(N);
  }
  return true;
}

bool WriteAll(int Fd, const void* From, std::size_t Size) {
  // MSG_NOSIGNAL turns a closed connection into an error return where SIGPIPE would end the test.
  // A partial send counts as failure.
  return send(Fd, From, Size, MSG_NOSIGNAL) == ssize_t(Size);
}

}  // namespace

// The RFB handshake without security (wayvnc on a socket only this test reaches).
bool TSwayCompositor::ConnectVnc() {
  // One connection serves all pointer events, so the handshake runs only once.
  if (Vnc >= 0) return true;
  const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  const std::string Path = Dir + "/vnc";
  std::strncpy(Address.sun_path, Path.c_str(), sizeof Address.sun_path - 1);
  char Version[12];
  unsigned char Count = 0, Types[16], Result[4], Init[24];
  const unsigned char None = 1, Shared = 1;
  std::uint32_t NameLength = 0;
  // Each step runs only if the one before succeeded, which keeps the exchange in order. The
  // server's version is echoed back, Count is checked against the size of Types before the list is
  // read, and four zero bytes in Result mean that the server accepted.
  bool Ok = Fd >= 0 && connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
            ReadAll(Fd, Version, sizeof Version) && WriteAll(Fd, Version, sizeof Version) &&
            ReadAll(Fd, &Count, 1) && Count > 0 && Count <= sizeof Types && ReadAll(Fd, Types, Count) &&
            std::memchr(Types, None, Count) && WriteAll(Fd, &None, 1) && ReadAll(Fd, Result, 4) &&
            Result[0] == 0 && Result[1] == 0 && Result[2] == 0 && Result[3] == 0 && WriteAll(Fd, &Shared, 1) &&
            ReadAll(Fd, Init, sizeof Init);
  if (Ok) {
    NameLength = std::uint32_t(Init[20]) << 24 | std::uint32_t(Init[21]) << 16 | std::uint32_t(Init[22]) << 8 | Init[23];
    std::vector<char> Name(NameLength);
    Ok = NameLength < 4096 && ReadAll(Fd, Name.data(), NameLength);
  }
  if (!Ok) {
    if (Fd >= 0) close(Fd);
    return false;
  }
  Vnc = Fd;
  return true;
}

bool TSwayCompositor::Pointer(std::int32_t X, std::int32_t Y, unsigned Buttons) {
  if (!ConnectVnc()) return false;
  // Coordinates go high byte first: X = 1279 is sent as 4 and 255, since 4 * 256 + 255 = 1279.
  // Buttons is a mask whose lowest bit is the left button, so a click takes one call with 1 and
  // another with 0.
  const unsigned char Event[6] = {5, static_cast<unsigned char>(Buttons), static_cast<unsigned char>(X >> 8),
                                  static_cast<unsigned char>(X), static_cast<unsigned char>(Y >> 8),
                                  static_cast<unsigned char>(Y)};
  return WriteAll(Vnc, Event, sizeof Event);
}
