/*
 * Estimates the CPU cost of a 30 ms wake, a copy and a small write by running one loop three
 * times, with more work each time, and subtracting neighbouring results. The loop runs in a forked
 * child that reads its own run time before and after and reports the cost per tick through a pipe.
 * With writing on, a second child reads from the other end of a socket pair and reports its cost
 * per message.
 */
#include "WakeFloor.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The first field is the calling thread's time on the CPU in nanoseconds, so sleeping adds
// nothing. Gives 0 when it cannot be read.
double OwnRunUs() {
  FILE* F = std::fopen("/proc/thread-self/schedstat", "r");
  long long Ns = 0;
  if (F) {
    if (std::fscanf(F, "%lld", &Ns) != 1) Ns = 0;
    std::fclose(F);
  }
  return double(Ns) / 1000.0;
}

// Runs Body in a child process and returns the double it reports.
template <class F>
double InChild(F Body) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return -1;
  const pid_t Pid = fork();
  if (Pid == 0) {
    close(Pipe[0]);
    const double V = Body();
    if (write(Pipe[1], &V, sizeof V) != sizeof V) _exit(1);
    _exit(0);
  }
  // With this end left open, the read below would never see end of file if the child died before
  // reporting; closed, it lets V fall back to -1.
  close(Pipe[1]);
  double V = -1;
  if (read(Pipe[0], &V, sizeof V) != sizeof V) V = -1;
  close(Pipe[0]);
  waitpid(Pid, nullptr, 0);
  return V;
}

// CPU per tick of a loop that sleeps 30 ms, then copies the band (Copy) and
// writes 40 bytes to a sleeping reader (Write); the reader's cost per message in PeerUs.
double Loop(int Ticks, bool Copy, bool Write, double* PeerUs) {
  int Sockets[2] = {-1, -1};
  int PeerPipe[2] = {-1, -1};
  pid_t Peer = -1;
  if (Write) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, Sockets) != 0 || pipe(PeerPipe) != 0) return -1;
    Peer = fork();
    if (Peer == 0) {
      close(Sockets[0]);
      close(PeerPipe[0]);
      char Buffer[256];
      const double Start = OwnRunUs();
      long Reads = 0;
      while (read(Sockets[1], Buffer, sizeof Buffer) > 0) ++Reads;
      const double PerRead = Reads > 0 ? (OwnRunUs() - Start) / double(Reads) : 0;
      if (write(PeerPipe[1], &PerRead, sizeof PerRead) != sizeof PerRead) _exit(1);
      _exit(0);
    }
    close(Sockets[1]);
    close(PeerPipe[1]);
  }
  const double PerTick = InChild([&] {
    std::vector<std::uint32_t> Store(597 * 100, 0x0000FF), Frame(625 * 458, 0);
    const char Request[40] = {};
    const timespec Sleep{0, 30000000};
    const double Start = OwnRunUs();
    for (int I = 0; I < Ticks; ++I) {
      ppoll(nullptr, 0, &Sleep, nullptr);
      if (Copy) {
        // Store rows 40 to 99 go to frame rows 49 to 108, each starting 15 pixels in.
        for (int Y = 0; Y < 60; ++Y)
          std::memcpy(&Frame[std::size_t(49 + Y) * 625 + 15], &Store[std::size_t(40 + Y) * 597], 597 * 4);
        Store[std::size_t(40 + I % 60) * 597] ^= 1;  // the copy is not the same every time
      }
      if (Write && write(Sockets[0], Request, sizeof Request) != sizeof Request) return -1.0;
    }
    const double PerTick = (OwnRunUs() - Start) / Ticks;
    __asm__ volatile("" : : "r"(Frame.data()) : "memory");  // the copies count as used
    return PerTick;
  });
  if (Write) {
    // This is the last open copy of the sending end. The reader's loop ends when it closes, and
    // only then is the cost written, so reading PeerPipe first would block for ever.
    close(Sockets[0]);
    if (read(PeerPipe[0], PeerUs, sizeof *PeerUs) != sizeof *PeerUs) *PeerUs = -1;
    close(PeerPipe[0]);
    waitpid(Peer, nullptr, 0);
  }
  return PerTick;
}

}  // namespace

TWakeFloor MeasureWakeFloor(int Ticks) {
  TWakeFloor F;
  double Peer = 0;
  const double Wake = Loop(Ticks, false, false, nullptr);
  const double WakeCopy = Loop(Ticks, true, false, nullptr);
  const double All = Loop(Ticks, true, true, &Peer);
  if (Wake < 0 || WakeCopy < 0 || All < 0) return F;
  F.WakeUs = Wake;
  // Loops of 5, 45 and 60 us per tick would give WakeUs 5, CopyUs 40 and WriteUs 15.
  F.CopyUs = WakeCopy - Wake;
  F.WriteUs = All - WakeCopy;
  F.PeerUs = Peer;
  F.Valid = true;
  return F;
}
