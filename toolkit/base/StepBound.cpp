/*
 * Prepares a timeout message and a private copy of stderr, then arms a timer whose signal handler
 * writes the message and ends the process. The state is static because the handler gets no object.
 * The destructor deletes the timer before it closes the descriptor the handler writes to.
 */
#include "StepBound.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "ProgramName.h"

namespace {

// What the signal handler may touch: a descriptor and a finished line.
int ErrFd = -1;
// Holds the longest line: 255 bytes of name, 2 of separator, 200 of What and 31 of closing text
// make 488.
char Line[512];
int LineLength = 0;
timer_t Timer;
bool Armed = false;
struct sigaction Previous;

void Expire(int) {
  // Goes on after a partial write or an interrupting signal, and gives up on other errors.
  for (int Done = 0; Done < LineLength;) {
    const ssize_t N = write(ErrFd, Line + Done, std::size_t(LineLength - Done));
    if (N > 0)
      Done += int(N);
    else if (N == 0 || errno != EINTR)
      break;
  }
  _exit(1);
}

}  // namespace

TStepBound::TStepBound(const char* What) {
  LineLength = std::snprintf(Line, sizeof Line, "%s: %.200s did not end within %d seconds\n", ProgramName(), What,
                             StepBoundSeconds);
  ErrFd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  struct sigaction A {};
  A.sa_handler = Expire;
  sigemptyset(&A.sa_mask);
  sigevent Event{};
  Event.sigev_notify = SIGEV_SIGNAL;
  Event.sigev_signo = SIGVTALRM;
  if (ErrFd < 0 || sigaction(SIGVTALRM, &A, &Previous) != 0) return;  // unbounded
  if (timer_create(CLOCK_MONOTONIC, &Event, &Timer) != 0) {
    sigaction(SIGVTALRM, &Previous, nullptr);
    return;
  }
  itimerspec Time{};
  Time.it_value.tv_sec = StepBoundSeconds;
  Armed = timer_settime(Timer, 0, &Time, nullptr) == 0;
  if (!Armed) {
    timer_delete(Timer);
    sigaction(SIGVTALRM, &Previous, nullptr);
  }
}

TStepBound::~TStepBound() {
  if (Armed) {
    timer_delete(Timer);
    sigaction(SIGVTALRM, &Previous, nullptr);
  }
  Armed = false;
  if (ErrFd >= 0) close(ErrFd);
  ErrFd = -1;
}
#else
TStepBound::TStepBound(const char*) {}
TStepBound::~TStepBound() {}
#endif
