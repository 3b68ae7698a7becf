/*
 * Plays an X server to a test's clients. The constructor binds a display number and starts one
 * thread, whose poll loop owns the links until a byte in the wake pipe ends it. When relaying,
 * client bytes are gathered and cut into whole requests, so that the script can stop a link at a
 * chosen one. The real server's setup reply is held until complete, so that its visuals can be
 * rewritten; what follows it passes unexamined.
 */
#include "FakeXServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <list>
#include <vector>

namespace {

constexpr std::uint8_t MapWindowOpcode = 8;
constexpr std::uint8_t GetInputFocusOpcode = 43;

// Rounds up to the protocol's four-byte unit: 5 gives 8, and 8 stays 8.
std::size_t Pad4(std::size_t N) { return (N + 3) & ~std::size_t(3); }

// The unix socket address of display Number: in the abstract namespace or at
// its path in /tmp/.X11-unix.
socklen_t DisplayAddress(int Number, bool Abstract, sockaddr_un& A) {
  A = {};
  A.sun_family = AF_UNIX;
  const std::string Path = "/tmp/.X11-unix/X" + std::to_string(Number);
  std::memcpy(A.sun_path + (Abstract ? 1 : 0), Path.data(), Path.size());
  // An abstract name starts with a zero byte and its length must be exact, while a path counts its
  // closing zero. For display 6000 both add 21 to the offset.
  return socklen_t(offsetof(sockaddr_un, sun_path) + (Abstract ? 1 : 0) + Path.size() + (Abstract ? 0 : 1));
}

int ConnectToDisplay(const std::string& Display) {
  const int Number = std::atoi(Display.c_str() + 1);
  for (bool Abstract : {true, false}) {
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un A;
    const socklen_t Length = DisplayAddress(Number, Abstract, A);
    // Each attempt needs a socket of its own; the caller owns the one returned.
    if (connect(Fd, reinterpret_cast<sockaddr*>(&A), Length) == 0) return Fd;
    close(Fd);
  }
  return -1;
}

bool WriteAll(int Fd, const char* Data, std::size_t Size) {
  while (Size > 0) {
    // MSG_NOSIGNAL turns a vanished peer into an error result; SIGPIPE would end the whole test
    // process.
    const ssize_t N = send(Fd, Data, Size, MSG_NOSIGNAL);
    if (N <= 0) return false;
    Data += N;
    Size -= std::size_t(N);
  }
  return true;
}

struct TWire {
  bool Little = true;  // the client's byte order, which the server's replies follow
  // The caller checks that the bytes are there. Bytes 1, 2 read as 513 in little order and 258 in
  // big.
  unsigned Card16(const std::string& B, std::size_t At) const {
    const unsigned char* P = reinterpret_cast<const unsigned char*>(B.data() + At);
    return Little ? unsigned(P[0] | P[1] << 8) : unsigned(P[0] << 8 | P[1]);
  }
  std::size_t Card32(const std::string& B, std::size_t At) const {
    return Little ? Card16(B, At) | std::size_t(Card16(B, At + 2)) << 16
                  : std::size_t(Card16(B, At)) << 16 | Card16(B, At + 2);
  }
  void Put16(std::string& B, unsigned V) const {
    const char Low = char(V & 0xFF), High = char(V >> 8);
    B += Little ? Low : High;
    B += Little ? High : Low;
  }
};

// Both forms put six bytes before the reason's length, which counts four-byte units: "No" gives 1
// and two zero bytes of padding.
std::string Refusal(const TWire& W, std::uint8_t Status, const std::string& Reason) {
  std::string Reply(1, char(Status));
  if (Status == 0) {
    Reply += char(Reason.size());
    W.Put16(Reply, 11);
    W.Put16(Reply, 0);
  } else {
    Reply.append(5, '\0');
  }
  W.Put16(Reply, unsigned(Pad4(Reason.size()) / 4));
  Reply += Reason;
  Reply.append(Pad4(Reason.size()) - Reason.size(), '\0');
  return Reply;
}

// Walks a successful setup reply's screens, depths and visuals.
void RewriteVisuals(const TWire& W, std::string& Setup, const std::function<void(int, std::uint8_t&)>& F) {
  if (Setup.size() < 40 || Setup[0] != 1) return;
  const std::size_t Screens = std::uint8_t(Setup[28]), Formats = std::uint8_t(Setup[29]);
  // The screens follow the padded vendor string and 8 bytes per pixmap format: a 20-byte vendor
  // and 7 formats give 40 + 20 + 56 = 116.
  std::size_t At = 40 + Pad4(W.Card16(Setup, 24)) + 8 * Formats;
  for (std::size_t S = 0; S < Screens && At + 40 <= Setup.size(); ++S) {
    const std::size_t Depths = std::uint8_t(Setup[At + 39]);
    At += 40;
    for (std::size_t D = 0; D < Depths && At + 8 <= Setup.size(); ++D) {
      const int Depth = std::uint8_t(Setup[At]);
      const std::size_t Visuals = W.Card16(Setup, At + 2);
      At += 8;
      for (std::size_t V = 0; V < Visuals && At + 24 <= Setup.size(); ++V, At += 24) {
        std::uint8_t Class = std::uint8_t(Setup[At + 4]);
        F(Depth, Class);
        // Changed in place, so the reply keeps its size and its length field stays right.
        Setup[At + 4] = char(Class);
      }
    }
  }
}

// One client, and its connection to the real server when relaying.
struct TLink {
  int Client = -1;
  int Real = -1;
  TWire Wire;
  bool SeenOrder = false;
  bool ClientSetupDone = false;
  bool SetupReplied = false;
  bool Stopped = false;  // nothing passes any more
  // Bytes read but not yet passed on, such as the start of a request.
  std::string FromClient, FromReal;
};

// Passes the client's complete setup and requests on; false when the link is done.
bool RelayFromClient(const TFakeXScript& S, TLink& L) {
  for (;;) {
    std::size_t Size = 0;
    if (!L.ClientSetupDone) {
      if (L.FromClient.size() < 12) return true;
      // The authorisation name and data are padded separately: 18 and 16 bytes make 12 + 20 + 16 =
      // 48.
      Size = 12 + Pad4(L.Wire.Card16(L.FromClient, 6)) + Pad4(L.Wire.Card16(L.FromClient, 8));
    } else {
      if (L.FromClient.size() < 4) return true;
      Size = 4 * L.Wire.Card16(L.FromClient, 2);
      if (Size == 0) {  // a big request: its length follows
        if (L.FromClient.size() < 8) return true;
        Size = 4 * L.Wire.Card32(L.FromClient, 4);
        // A length of zero would erase nothing and loop here for good.
        if (Size == 0) return false;
      }
      if (S.Stop == TFakeXScript::TStop::CloseAtFirstMap && std::uint8_t(L.FromClient[0]) == MapWindowOpcode)
        return false;
      const std::uint8_t Opcode = std::uint8_t(L.FromClient[0]);
      if ((S.Stop == TFakeXScript::TStop::AtFirstMap && Opcode == MapWindowOpcode) ||
          (S.Stop == TFakeXScript::TStop::AtFirstSync && Opcode == GetInputFocusOpcode)) {
        // The link stays open, so the client waits for an answer instead of seeing a closed
        // connection. Requests before this one have already gone to the real server.
        L.Stopped = true;
        L.FromClient.clear();
        return true;
      }
    }
    // The rest of the request comes with a later read.
    if (L.FromClient.size() < Size) return true;
    if (!WriteAll(L.Real, L.FromClient.data(), Size)) return false;
    L.FromClient.erase(0, Size);
    L.ClientSetupDone = true;
  }
}

bool RelayFromReal(const TFakeXScript& S, TLink& L) {
  if (!L.SetupReplied) {
    if (L.FromReal.size() < 8) return true;
    const std::size_t Size = 8 + 4 * L.Wire.Card16(L.FromReal, 6);
    if (L.FromReal.size() < Size) return true;
    std::string Setup = L.FromReal.substr(0, Size);
    L.FromReal.erase(0, Size);
    if (S.Visuals) RewriteVisuals(L.Wire, Setup, S.Visuals);
    if (!WriteAll(L.Client, Setup.data(), Setup.size())) return false;
    L.SetupReplied = true;
    // False makes Serve close both ends, after the client has been sent the whole reply.
    if (S.Stop == TFakeXScript::TStop::CloseAfterSetup) return false;
    if (S.Stop == TFakeXScript::TStop::AfterSetup) {
      L.Stopped = true;
      return true;
    }
  }
  const bool Sent = WriteAll(L.Client, L.FromReal.data(), L.FromReal.size());
  L.FromReal.clear();
  return Sent;
}

}  // namespace

TFakeXServer::TFakeXServer(TFakeXScript S) : Script(std::move(S)) {
  if (pipe(Wake) != 0) return;
  // Far above the numbers Xvfb -displayfd picks from 0 upwards.
  for (int Number = 6000 + getpid() % 1000, Tries = 0; Tries < 2000; ++Number, ++Tries) {
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un A;
    const socklen_t Length = DisplayAddress(Number, true, A);
    // Binding fails on a number already in use, and the next one is tried.
    if (bind(Fd, reinterpret_cast<sockaddr*>(&A), Length) == 0 && listen(Fd, 8) == 0) {
      Listener = Fd;
      // Built by appending and moved in: ":" + to_string() or assigning ":"
      // here makes GCC 12 at -O2 warn wrongly of overlapping copies (-Wrestrict).
      std::string Display(1, ':');
      Display += std::to_string(Number);
      Name = std::move(Display);
      break;
    }
    close(Fd);
  }
  // Started last, because the thread reads Listener without a lock.
  if (Listener >= 0) Server = std::thread([this] { Serve(); });
}

TFakeXServer::~TFakeXServer() {
  if (Server.joinable()) {
    const char Byte = 0;
    (void)!write(Wake[1], &Byte, 1);
    // Joined before the descriptors are closed, since the thread still polls them.
    Server.join();
  }
  for (int Fd : {Listener, Wake[0], Wake[1]})
    if (Fd >= 0) close(Fd);
}

void TFakeXServer::Serve() {
  std::list<TLink> Links;
  auto Drop = [](TLink& L) {
    for (int Fd : {L.Client, L.Real})
      if (Fd >= 0) close(Fd);
    L.Client = L.Real = -1;
  };
  for (;;) {
    // Rebuilt each round in a fixed order: the pipe, the listener, then one or two entries per
    // link. The loop below must step through them in the same order.
    std::vector<pollfd> Fds = {{Wake[0], POLLIN, 0}, {Listener, POLLIN, 0}};
    for (TLink& L : Links) {
      Fds.push_back({L.Client, POLLIN, 0});
      if (L.Real >= 0) Fds.push_back({L.Real, POLLIN, 0});
    }
    if (poll(Fds.data(), nfds_t(Fds.size()), -1) < 0) continue;
    if (Fds[0].revents) break;
    std::size_t At = 2;
    for (TLink& L : Links) {
      const short ClientEvents = Fds[At++].revents;
      const short RealEvents = L.Real >= 0 ? Fds[At++].revents : 0;
      char Buffer[65536];
      bool Alive = true;
      if (ClientEvents) {
        const ssize_t N = read(L.Client, Buffer, sizeof Buffer);
        // Zero means the peer has closed, and ends the link as an error does.
        Alive = N > 0;
        if (Alive && !L.SeenOrder) {
          L.SeenOrder = true;
          // A client's first byte names its byte order, which even a refusal must follow.
          L.Wire.Little = Buffer[0] == 'l';
          if (Script.Mode == TFakeXScript::TMode::Refuse) {
            const std::string Reply = Refusal(L.Wire, Script.RefusalStatus, Script.Reason);
            Alive = WriteAll(L.Client, Reply.data(), Reply.size());
          }
        }
        // Otherwise the bytes are dropped, but reading goes on so that a closed connection is
        // still noticed.
        if (Alive && L.Real >= 0 && !L.Stopped) {
          L.FromClient.append(Buffer, std::size_t(N));
          Alive = RelayFromClient(Script, L);
        }
      }
      if (Alive && RealEvents) {
        const ssize_t N = read(L.Real, Buffer, sizeof Buffer);
        Alive = N > 0;
        if (Alive && !L.Stopped) {
          L.FromReal.append(Buffer, std::size_t(N));
          Alive = RelayFromReal(Script, L);
        }
      }
      // Only marks the link; it is removed after the loop, which keeps the iteration valid.
      if (!Alive) Drop(L);
    }
    Links.remove_if([](const TLink& L) { return L.Client < 0; });
    // New clients come last, as they have no entry in this round's Fds.
    if (Fds[1].revents & POLLIN) {
      TLink L;
      L.Client = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (L.Client < 0) continue;
      ++AcceptCount;
      // When the real server can't be reached the client is closed at once, though it has been
      // counted.
      if (Script.Mode == TFakeXScript::TMode::Relay && (L.Real = ConnectToDisplay(Script.RealDisplay)) < 0)
        Drop(L);
      else
        Links.push_back(std::move(L));
    }
  }
  for (TLink& L : Links) Drop(L);
}
