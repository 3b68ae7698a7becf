#include "X11StartupWatch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "X11Errors.h"

namespace {

// What the signal handler may touch: a file descriptor and a finished message.
// stderr is kept as the watch found it: the connection is opened with stderr
// redirected to catch a refusal, and the message must reach the real one.
int ErrFd = -1;
char Message[512];
std::size_t MessageLength = 0;
struct sigaction Previous;

void Arm(int Seconds) {
  itimerval T{};
  T.it_value.tv_sec = Seconds;
  setitimer(ITIMER_REAL, &T, nullptr);
}

// Runs while the program's thread is blocked on the server: only write and _exit.
void Expire(int) {
  const int Fd = ErrFd >= 0 ? ErrFd : STDERR_FILENO;
  for (std::size_t Done = 0; Done < MessageLength;) {
    const ssize_t N = write(Fd, Message + Done, MessageLength - Done);
    if (N > 0)
      Done += std::size_t(N);
    else if (N == 0 || errno != EINTR)
      break;
  }
  _exit(1);
}

}  // namespace

TX11StartupWatch::TX11StartupWatch(const std::string& DisplayName) {
  ErrFd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const std::string Text = std::string(ProgramName()) + ": the X server on display \"" +
                           DisplayName + "\" did not answer within " +
                           std::to_string(StartupBoundSeconds) + " seconds\n";
  MessageLength = std::min(Text.size(), sizeof Message);
  std::memcpy(Message, Text.data(), MessageLength);
  struct sigaction A {};
  A.sa_handler = Expire;
  sigemptyset(&A.sa_mask);
  sigaction(SIGALRM, &A, &Previous);
}

TX11StartupWatch::~TX11StartupWatch() {
  Arm(0);
  sigaction(SIGALRM, &Previous, nullptr);
  if (ErrFd >= 0) close(ErrFd);
  ErrFd = -1;
}

TX11StartupWatch::TStretch::TStretch(TX11StartupWatch* Watch) : Watch(Watch) {
  if (Watch) Arm(StartupBoundSeconds);
}

void TX11StartupWatch::TStretch::End() {
  if (Watch) Arm(0);
  Watch = nullptr;
}
