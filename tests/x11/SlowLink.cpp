// A slow link to an X server for tests: it listens on a display of its own and
// forwards each connection to the real server, holding back everything the
// server sends (replies, events, errors) by a delay, so that every round trip
// of a client takes at least that long. Descriptors a client passes along with
// its requests go on to the server, or with "drop" are thrown away, as a link
// that cannot carry them would.
//   x11_slow_link DISPLAY DELAY_MS [drop]
// prints "display :N" once it listens and runs until it is killed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int MaxFds = 16;

struct TChunk {
  TClock::time_point Due;
  std::string Bytes;
  std::vector<int> Fds;  // sent with the chunk's first byte
  std::size_t Sent = 0;
};

// One direction of one connection.
struct TFlow {
  int From = -1, To = -1;
  std::chrono::milliseconds Delay{0};
  bool PassFds = true;
  bool Ended = false;  // From has closed
  std::deque<TChunk> Queue;
};

struct TConnection {
  TFlow Up, Down;  // client to server, server to client
  bool Dead = false;
};

void Drop(TChunk& C) {
  for (int Fd : C.Fds) close(Fd);
  C.Fds.clear();
}

sockaddr_un DisplayAddress(int Number, bool Abstract) {
  sockaddr_un A{};
  A.sun_family = AF_UNIX;
  const std::string Path = "/tmp/.X11-unix/X" + std::to_string(Number);
  std::memcpy(A.sun_path + (Abstract ? 1 : 0), Path.data(), Path.size());
  return A;
}

socklen_t AddressLength(const sockaddr_un& A, bool Abstract) {
  const std::size_t Name = Abstract ? 1 + std::strlen(A.sun_path + 1) : std::strlen(A.sun_path);
  return socklen_t(offsetof(sockaddr_un, sun_path) + Name);
}

// The server's socket, as Xlib finds it: the abstract name first, then the file.
int ConnectToServer(int Number) {
  for (bool Abstract : {true, false}) {
    const int S = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un A = DisplayAddress(Number, Abstract);
    if (connect(S, reinterpret_cast<const sockaddr*>(&A), AddressLength(A, Abstract)) == 0) return S;
    close(S);
  }
  return -1;
}

// An abstract socket only: it goes with this process, leaving no file behind.
int ListenOnFreeDisplay(int& Number) {
  for (int N = 600 + getpid() % 300; N < 1400; ++N) {
    const int S = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un A = DisplayAddress(N, true);
    if (bind(S, reinterpret_cast<const sockaddr*>(&A), AddressLength(A, true)) == 0 && listen(S, 64) == 0) {
      Number = N;
      return S;
    }
    close(S);
  }
  return -1;
}

// Reads what is there; false once From has ended or failed.
bool Receive(TFlow& F) {
  char Data[65536];
  alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(int) * MaxFds)];
  iovec Io{Data, sizeof Data};
  msghdr M{};
  M.msg_iov = &Io;
  M.msg_iovlen = 1;
  M.msg_control = Control;
  M.msg_controllen = sizeof Control;
  const ssize_t N = recvmsg(F.From, &M, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
  if (N < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  TChunk C;
  for (cmsghdr* H = CMSG_FIRSTHDR(&M); H; H = CMSG_NXTHDR(&M, H))
    if (H->cmsg_level == SOL_SOCKET && H->cmsg_type == SCM_RIGHTS) {
      const std::size_t Count = (H->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (std::size_t I = 0; I < Count; ++I) {
        int Fd;
        std::memcpy(&Fd, CMSG_DATA(H) + I * sizeof(int), sizeof Fd);
        C.Fds.push_back(Fd);
      }
    }
  if (!F.PassFds) Drop(C);
  if (N <= 0) {
    Drop(C);
    return false;
  }
  C.Bytes.assign(Data, std::size_t(N));
  C.Due = TClock::now() + F.Delay;
  F.Queue.push_back(std::move(C));
  return true;
}

// Sends what is due; false when To has failed.
bool SendDue(TFlow& F) {
  while (!F.Queue.empty() && F.Queue.front().Due <= TClock::now()) {
    TChunk& C = F.Queue.front();
    iovec Io{C.Bytes.data() + C.Sent, C.Bytes.size() - C.Sent};
    msghdr M{};
    M.msg_iov = &Io;
    M.msg_iovlen = 1;
    alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(int) * MaxFds)] = {};
    if (!C.Fds.empty()) {
      M.msg_control = Control;
      M.msg_controllen = CMSG_SPACE(sizeof(int) * C.Fds.size());
      cmsghdr* H = CMSG_FIRSTHDR(&M);
      H->cmsg_level = SOL_SOCKET;
      H->cmsg_type = SCM_RIGHTS;
      H->cmsg_len = CMSG_LEN(sizeof(int) * C.Fds.size());
      std::memcpy(CMSG_DATA(H), C.Fds.data(), sizeof(int) * C.Fds.size());
    }
    const ssize_t N = sendmsg(F.To, &M, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (N < 0) return errno == EAGAIN || errno == EINTR;
    Drop(C);  // the receiver has its own copies now
    C.Sent += std::size_t(N);
    if (C.Sent == C.Bytes.size()) F.Queue.pop_front();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argv[1][0] != ':') {
    std::fprintf(stderr, "usage: x11_slow_link :DISPLAY DELAY_MS [drop]\n");
    return 2;
  }
  const int Target = std::atoi(argv[1] + 1);
  const std::chrono::milliseconds Delay(std::atoi(argv[2]));
  const bool PassFds = !(argc > 3 && std::strcmp(argv[3], "drop") == 0);
  signal(SIGPIPE, SIG_IGN);
  int Number = 0;
  const int Listener = ListenOnFreeDisplay(Number);
  if (Listener < 0) {
    std::fprintf(stderr, "x11_slow_link: no free display\n");
    return 1;
  }
  std::printf("display :%d\n", Number);
  std::fflush(stdout);

  std::list<TConnection> Links;
  for (;;) {
    std::vector<pollfd> Polls{{Listener, POLLIN, 0}};
    std::vector<TFlow*> Flows;
    auto Next = TClock::time_point::max();
    for (TConnection& L : Links)
      for (TFlow* F : {&L.Up, &L.Down}) {
        Polls.push_back({F->Ended ? -1 : F->From, POLLIN, 0});
        Flows.push_back(F);
        if (!F->Queue.empty()) Next = std::min(Next, F->Queue.front().Due);
      }
    int Timeout = -1;
    if (Next != TClock::time_point::max()) {
      const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Next - TClock::now()).count();
      Timeout = int(std::max<long long>(0, Left + 1));
    }
    // A full socket buffer is waited out in short steps, like a due chunk.
    if (Timeout < 0 || Timeout > 5)
      for (TFlow* F : Flows)
        if (!F->Queue.empty() && F->Queue.front().Due <= TClock::now()) Timeout = 5;
    poll(Polls.data(), Polls.size(), Timeout);

    if (Polls[0].revents & POLLIN) {
      const int Client = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (Client >= 0) {
        const int Server = ConnectToServer(Target);
        if (Server < 0) {
          close(Client);
        } else {
          TConnection& L = Links.emplace_back();
          L.Up.From = L.Down.To = Client;
          L.Up.To = L.Down.From = Server;
          L.Up.PassFds = PassFds;
          L.Down.Delay = Delay;
        }
      }
    }
    for (std::size_t I = 0; I < Flows.size(); ++I)
      if (Polls[I + 1].revents & (POLLIN | POLLHUP | POLLERR))
        if (!Receive(*Flows[I])) Flows[I]->Ended = true;
    for (auto It = Links.begin(); It != Links.end();) {
      TConnection& L = *It;
      // A client gone is gone at once (the server then frees what it held for
      // it); a server gone is passed on once what it sent before has arrived.
      bool Dead = L.Up.Ended || !SendDue(L.Up) || !SendDue(L.Down) || (L.Down.Ended && L.Down.Queue.empty());
      if (Dead) {
        for (TFlow* F : {&L.Up, &L.Down})
          for (TChunk& C : F->Queue) Drop(C);
        close(L.Up.From);
        close(L.Down.From);
        It = Links.erase(It);
      } else {
        ++It;
      }
    }
  }
}
