#include "X11StartupWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "X11Errors.h"

TX11StartupWatch::TX11StartupWatch(const std::string& DisplayName)
    : ErrFd(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)),
      Message(std::string(ProgramName()) + ": the X server on display \"" + DisplayName +
              "\" did not answer within " + std::to_string(StartupBoundSeconds) + " seconds\n"),
      Keeper([this] { Keep(); }) {}

TX11StartupWatch::~TX11StartupWatch() {
  {
    std::lock_guard<std::mutex> L(Lock);
    Stopping = true;
  }
  Changed.notify_one();
  Keeper.join();
  if (ErrFd >= 0) close(ErrFd);
}

void TX11StartupWatch::SetDeadline(std::optional<TClock::time_point> When) {
  {
    std::lock_guard<std::mutex> L(Lock);
    Deadline = When;
  }
  Changed.notify_one();
}

void TX11StartupWatch::Keep() {
  std::unique_lock<std::mutex> L(Lock);
  while (!Stopping) {
    if (!Deadline)
      Changed.wait(L);
    else if (TClock::now() >= *Deadline)
      Expire();
    else
      Changed.wait_until(L, *Deadline);
  }
}

// Ends the process from the keeper's thread while the program's thread is
// blocked on the server: no Xlib, no stdio, no exit handlers.
void TX11StartupWatch::Expire() const {
  const int Fd = ErrFd >= 0 ? ErrFd : STDERR_FILENO;
  for (std::size_t Done = 0; Done < Message.size();) {
    const ssize_t N = write(Fd, Message.data() + Done, Message.size() - Done);
    if (N > 0)
      Done += std::size_t(N);
    else if (N == 0 || errno != EINTR)
      break;
  }
  _exit(1);
}

TX11StartupWatch::TStretch::TStretch(TX11StartupWatch* Watch) : Watch(Watch) {
  if (Watch) Watch->SetDeadline(TClock::now() + std::chrono::seconds(StartupBoundSeconds));
}

void TX11StartupWatch::TStretch::End() {
  if (Watch) Watch->SetDeadline(std::nullopt);
  Watch = nullptr;
}
