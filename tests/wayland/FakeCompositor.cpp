/*
 * Plays the server's side of a Wayland connection on a thread, so that a test can make a client
 * meet a stall or a protocol error at a chosen point. The constructor sets up the socket or
 * connected pair and the wake pipe, then starts the thread; the destructor wakes and joins it
 * before closing descriptors. Meanwhile the client's bytes gather in its TClient, whole requests
 * are cut off the front, and the replies go out together at the end of each turn. The test learns
 * the outcome through an atomic flag and a string under the lock.
 */
#include "FakeCompositor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

using TStep = TFakeCompositorScript::TStep;

// The globals offered, by their registry names 1 ... 5 (wl_subcompositor for libdecor).
struct TGlobal {
  const char* Interface;
  std::uint32_t Version;
};
constexpr TGlobal Globals[] = {{"wl_compositor", 4},
                               {"wl_shm", 1},
                               {"xdg_wm_base", 2},
                               {"wl_subcompositor", 1},
                               {"zxdg_decoration_manager_v1", 1}};

// A message on the wire, in the host's byte order: the object's id, then its
// size in bytes (header included) in the high half and the opcode in the low
// half of one word, then the arguments in 32-bit words; a string is its length
// with the NUL, its bytes and the NUL, padded to a word.
class TMessage {
 public:
  // The second word is only a placeholder, since the size is not known until the arguments are in;
  // Finish writes over it.
  TMessage(std::uint32_t Object, std::uint16_t Opcode) : Opcode(Opcode) { Put(Object).Put(0u); }
  TMessage& Put(std::uint32_t Word) {
    Bytes.append(reinterpret_cast<const char*>(&Word), 4);
    return *this;
  }
  TMessage& Put(const std::string& S) {
    Put(std::uint32_t(S.size() + 1));
    Bytes += S;
    // Adds one to four NULs, so the terminator is there even when the text fills its last word:
    // "wl_shm" has 6 bytes and gets 2, a text of 4 bytes gets 4.
    Bytes.append(4 - S.size() % 4, '\0');
    return *this;
  }
  TMessage& PutEmptyArray() { return Put(0u); }
  std::string Finish() {
    // A message of 12 bytes with opcode 1 gives 0x000C0001.
    const std::uint32_t Word = std::uint32_t(Bytes.size()) << 16 | Opcode;
    std::memcpy(Bytes.data() + 4, &Word, 4);
    return Bytes;
  }

 private:
  std::uint16_t Opcode;
  std::string Bytes;
};

// A word that would run past the end of the buffer reads as 0.
std::uint32_t Word(const std::string& B, std::size_t At) {
  std::uint32_t W = 0;
  if (At + 4 <= B.size()) std::memcpy(&W, B.data() + At, 4);
  return W;
}

// A request's string argument at At, and where the next argument begins.
std::string StringAt(const std::string& B, std::size_t At, std::size_t& Next) {
  // For "wl_shm" the length is 7 and the padded bytes 8, so Next is At + 12; the text comes back
  // without its NUL.
  const std::uint32_t Length = Word(B, At);
  Next = At + 4 + ((Length + 3) & ~3u);
  if (Length == 0 || Next > B.size()) return {};
  return B.substr(At + 4, Length - 1);
}

struct TClient {
  int Fd = -1;
  std::map<std::uint32_t, std::string> Objects{{1, "wl_display"}};  // the client's, by id
  // In keeps an incomplete request until the rest of it arrives; Out collects replies until the
  // turn's single send.
  std::string In, Out;
  int Registries = 0;
  bool Configured = false;
  bool Silent = false;
  std::uint32_t Serial = 0;
};

// Takes what the client sent, closing any descriptors passed with it
// (wl_shm's memory files); false once the connection has ended.
bool Receive(TClient& C) {
  char Data[4096];
  alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(int) * 28)];
  iovec V{Data, sizeof Data};
  msghdr M{};
  M.msg_iov = &V;
  M.msg_iovlen = 1;
  M.msg_control = Control;
  M.msg_controllen = sizeof Control;
  const ssize_t N = recvmsg(C.Fd, &M, MSG_CMSG_CLOEXEC);
  if (N <= 0) return false;
  // Received descriptors belong to this process, so each one left open would leak into the test.
  for (cmsghdr* H = CMSG_FIRSTHDR(&M); H; H = CMSG_NXTHDR(&M, H))
    if (H->cmsg_level == SOL_SOCKET && H->cmsg_type == SCM_RIGHTS)
      for (std::size_t I = 0; I < (H->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++I) {
        int Passed;
        std::memcpy(&Passed, CMSG_DATA(H) + I * sizeof(int), sizeof Passed);
        close(Passed);
      }
  C.In.append(Data, std::size_t(N));
  return true;
}

}  // namespace

TFakeCompositor::TFakeCompositor(TFakeCompositorScript S) : Script(std::move(S)) {
  char Template[] = "/tmp/sky-wayland-stand-in-XXXXXX";
  if (!mkdtemp(Template)) {
    Why = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  Dir = Template;
  chmod(Dir.c_str(), 0700);
  const std::string Path = Dir + "/" + Display();
  sockaddr_un A{};
  A.sun_family = AF_UNIX;
  std::strncpy(A.sun_path, Path.c_str(), sizeof A.sun_path - 1);
  if (Script.HandOver) {
    int Pair[2];  // the client's end is inherited, without close-on-exec
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, Pair) != 0 || fcntl(Pair[0], F_SETFD, FD_CLOEXEC) != 0 ||
        pipe2(Wake, O_CLOEXEC) != 0) {
      Why = std::string("the stand-in's connection: ") + std::strerror(errno);
      return;
    }
    Served = Pair[0];
    ClientEnd = Pair[1];
    if (Script.At == TStep::Connected) {
      // The error already waits in the client's end when the program starts, and closing this end
      // does not take it back. No thread is needed, so the destructor finds nothing to join.
      StepReached = true;
      std::string Out;
      PostError(Out, 1, "wl_display");
      (void)!send(Served, Out.data(), Out.size(), MSG_NOSIGNAL);
      close(Served);
      Served = -1;
      return;
    }
  } else {
    // Listening begins before the constructor returns, so a client started at once can connect
    // even if the thread has not reached its accept yet.
    Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Listener < 0 || bind(Listener, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || listen(Listener, 4) != 0 ||
        pipe2(Wake, O_CLOEXEC) != 0) {
      Why = std::string("the stand-in's socket: ") + std::strerror(errno);
      return;
    }
  }
  Server = std::thread([this] { Serve(); });
}

TFakeCompositor::~TFakeCompositor() {
  // The thread uses these descriptors until it is joined, so they are closed only afterwards; the
  // socket's file goes before rmdir, which needs an empty directory.
  if (Server.joinable()) {
    const char Stop = 0;
    (void)!write(Wake[1], &Stop, 1);
    Server.join();
  }
  for (int Fd : {Listener, Served, ClientEnd, Wake[0], Wake[1]})
    if (Fd >= 0) close(Fd);
  if (!Dir.empty()) {
    unlink((Dir + "/" + Display()).c_str());
    rmdir(Dir.c_str());
  }
}

bool TFakeCompositor::Ready(std::string& Reason) const {
  Reason = Why;
  return Why.empty();
}

TChildProcess::TEnv TFakeCompositor::ClientEnv() const {
  using TValue = std::optional<std::string>;
  return {{"XDG_RUNTIME_DIR", Dir},
          {"WAYLAND_DISPLAY", Script.HandOver ? TValue() : TValue(Display())},
          {"WAYLAND_SOCKET", Script.HandOver ? TValue(std::to_string(ClientEnd)) : TValue()},
          {"DISPLAY", std::nullopt},
          {"SKY_WIDGET_SET", std::nullopt}};
}

std::string TFakeCompositor::Name() const {
  return Script.HandOver ? "WAYLAND_SOCKET=" + std::to_string(ClientEnd) : Display();
}

void TFakeCompositor::PostError(std::string& Out, std::uint32_t Object, const std::string& Interface) {
  // The event comes from wl_display, object 1, and carries the object at fault as its first
  // argument.
  Out += TMessage(1, 0).Put(Object).Put(Script.ErrorCode).Put(Script.ErrorMessage).Finish();
  std::lock_guard<std::mutex> G(Lock);
  Posted = Interface + " " + std::to_string(Object);
}

std::string TFakeCompositor::ErrorObject() const {
  std::lock_guard<std::mutex> G(Lock);
  return Posted;
}

void TFakeCompositor::Serve() {
  TClient C;
  C.Fd = Served;
  // The descriptor is now C's to close; left here, the destructor would close it a second time.
  Served = -1;
  bool Posting = false;  // the error is sent: the connection closes
  const auto Answer = [&](std::uint32_t Object, std::uint32_t Opcode) {
    // This is a copy, so it stays valid while the branches below add to Objects.
    const std::string& Name = C.Objects.count(Object) ? C.Objects[Object] : std::string();
    const std::string& M = C.In;
    std::size_t Next = 0;
    // Tested before the request takes effect: at the second get_registry the count is still 1, and
    // the commit that brings the configure does not yet count as a frame.
    const bool IsStep =
        (Script.At == TStep::FirstRequest) ||
        (Script.At == TStep::FirstCommit && Name == "wl_surface" && Opcode == 6) ||
        (Script.At == TStep::SecondRegistry && Name == "wl_display" && Opcode == 1 && C.Registries == 1) ||
        (Script.At == TStep::FirstFrame && Name == "wl_surface" && Opcode == 6 && C.Configured);
    if (IsStep) {
      StepReached = true;
      if (Script.Then == TFakeCompositorScript::TAction::Silence) {
        // The connection stays open, so the client sees a stall and not a disconnection.
        C.Silent = true;
        return;
      }
      PostError(C.Out, Object, Name);
      C.Silent = Posting = true;
      return;
    }
    if (Name == "wl_display" && Opcode == 0) {  // sync
      const std::uint32_t Callback = Word(M, 8);
      C.Out += TMessage(Callback, 0).Put(0u).Finish();
      C.Out += TMessage(1, 1).Put(Callback).Finish();  // delete_id
    } else if (Name == "wl_display" && Opcode == 1) {  // get_registry
      ++C.Registries;
      const std::uint32_t Registry = Word(M, 8);
      C.Objects[Registry] = "wl_registry";
      // Names come from the position in the table, so leaving out the decoration manager does not
      // renumber the others.
      for (std::uint32_t G = 0; G < std::size(Globals); ++G)
        if (Script.OffersDecorations || std::strcmp(Globals[G].Interface, "zxdg_decoration_manager_v1") != 0)
          C.Out += TMessage(Registry, 0)
                       .Put(G + 1)
                       .Put(std::string(Globals[G].Interface))
                       .Put(Globals[G].Version)
                       .Finish();
    } else if (Name == "wl_registry" && Opcode == 0) {  // bind(name, interface, version, id)
      // The interface follows the 8-byte header and the name. For "wl_shm" Next becomes 24, where
      // the version stands, and the new id is at 28.
      const std::string Bound = StringAt(M, 12, Next);
      const std::uint32_t Id = Word(M, Next + 4);
      C.Objects[Id] = Bound;
      if (Bound == "wl_shm")
        for (std::uint32_t Format : {0u, 1u}) C.Out += TMessage(Id, 0).Put(Format).Finish();
    } else if (Name == "wl_compositor" && Opcode == 0) {
      C.Objects[Word(M, 8)] = "wl_surface";
    } else if (Name == "xdg_wm_base" && Opcode == 2) {
      C.Objects[Word(M, 8)] = "xdg_surface";
    } else if (Name == "xdg_surface" && Opcode == 1) {
      C.Objects[Word(M, 8)] = "xdg_toplevel";
    } else if (Name == "wl_surface" && Opcode == 6 && !C.Configured) {  // the first commit asks for a configure
      for (const auto& [Id, Kind] : C.Objects)
        if (Kind == "xdg_toplevel") C.Out += TMessage(Id, 0).Put(0u).Put(0u).PutEmptyArray().Finish();
      // A second pass, because xdg_surface.configure must close the sequence; in one pass by id,
      // an xdg_surface with a lower id than its toplevel would come first.
      for (const auto& [Id, Kind] : C.Objects)
        if (Kind == "xdg_surface") C.Out += TMessage(Id, 0).Put(++C.Serial).Finish();
      C.Configured = true;
    }
  };

  for (;;) {
    // The client is last so that a count of 2 leaves it out; poll ignores the listener's -1 on a
    // handed-over connection.
    pollfd P[3] = {{Wake[0], POLLIN, 0}, {Listener, POLLIN, 0}, {C.Fd, POLLIN, 0}};
    if (poll(P, C.Fd >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (P[0].revents) break;
    if (P[1].revents & POLLIN) {
      const int Fd = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (Fd >= 0) {
        if (C.Fd >= 0) close(C.Fd);
        // A new connection starts with no objects, counts or silence from the one before.
        C = TClient{};
        C.Fd = Fd;
        if (Script.At == TStep::Connected) {
          StepReached = true;
          PostError(C.Out, 1, "wl_display");
          C.Silent = Posting = true;
        }
      }
    }
    bool Open = true;
    if (C.Fd < 0) continue;
    if (P[2].revents & (POLLIN | POLLHUP | POLLERR)) Open = Receive(C);
    while (Open && !C.Silent && C.In.size() >= 8) {
      const std::uint32_t Size = Word(C.In, 4) >> 16, Opcode = Word(C.In, 4) & 0xFFFF;
      // A size below the header's is refused, as a size of 0 would erase nothing and repeat this
      // loop forever.
      if (Size < 8 || Size % 4) {
        Open = false;
        break;
      }
      if (C.In.size() < Size) break;
      // Answer reads its arguments from the front of C.In, so the request is erased only after it
      // returns.
      Answer(Word(C.In, 0), Opcode);
      C.In.erase(0, Size);
    }
    if (C.Silent) C.In.clear();  // read and never answered
    if (!C.Out.empty()) {
      (void)!send(C.Fd, C.Out.data(), C.Out.size(), MSG_NOSIGNAL);
      C.Out.clear();
    }
    // Comes after the send, so the error is written before the connection closes; the loop then
    // goes on until the destructor wakes it.
    if (!Open || Posting) {  // after an error a compositor lets the client go
      Posting = false;
      close(C.Fd);
      C.Fd = -1;
    }
  }
  if (C.Fd >= 0) close(C.Fd);
}
