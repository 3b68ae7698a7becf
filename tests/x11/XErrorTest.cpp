// X errors another client brings about, by freeing the program's graphics
// contexts so that every present fails: each kind is reported once, then
// counted now and then, and a stderr that takes nothing (a pipe nobody reads)
// never stops the program answering pings and the close request.
#include "X11Fixture.h"  // first: gtest before Xlib

#include <X11/Xlib-xcb.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include "harness/ChildProcess.h"
#include "harness/WaitUntil.h"

namespace {

class TXErrorTest : public TX11Test {
 protected:
  bool ConnectInProcess() const override { return false; }

  void SetUp() override {
    TX11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    IgnoreXErrors();
    Probe = XOpenDisplay(Server.Display().c_str());
    ASSERT_NE(Probe, nullptr);
    char Dir[] = "/tmp/sky-x-errors-XXXXXX";
    ASSERT_NE(mkdtemp(Dir), nullptr);
    Folder = Dir;
    Fifo = Folder + "/stderr";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    Reader = open(Fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(Reader, 0);
  }
  void TearDown() override {
    Program.reset();
    for (int Fd : {Reader, Filler})
      if (Fd >= 0) close(Fd);
    if (!Fifo.empty()) unlink(Fifo.c_str());
    if (!Folder.empty()) rmdir(Folder.c_str());
    TX11Test::TearDown();
  }

  // Fills the pipe the program's stderr will be, as a reader that stopped reading leaves it.
  void FillPipe() {
    Filler = open(Fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(Filler, 0);
    const std::string Block(4096, '.');
    while (write(Filler, Block.data(), Block.size()) > 0) {
    }
  }
  // What the program wrote since the last call, the filling dropped.
  std::string Drain() {
    std::string Text;
    char Buffer[65536];
    for (ssize_t N; (N = read(Reader, Buffer, sizeof Buffer)) > 0;) Text.append(Buffer, std::size_t(N));
    Text.erase(0, Text.find_first_not_of('.'));
    return Text;
  }

  // The widget-set probe, presenting every 5 ms, with its stderr on the pipe.
  void StartProgram() {
    Program = std::make_unique<TChildProcess>(
        std::vector<std::string>{"sh", "-c", "exec \"$0\" animate 2>\"$1\"", SKY_X11_PROBE, Fifo},
        TChildProcess::TEnv{{"DISPLAY", Server.Display()}});
    ASSERT_TRUE(Program->WaitForOutput("window ", 10000));
    std::istringstream Out(Program->Stdout().substr(Program->Stdout().find("window ") + 7));
    Out >> Client;
    ASSERT_NE(Client, 0u);
  }
  // Frees every graphics context among the first resources of the program's
  // connection (the ids of other kinds are refused, and nothing else is freed).
  void FreeProgramsGcs() {
    xcb_connection_t* X = XGetXCBConnection(Probe);
    const unsigned long Base = Client & ~static_cast<unsigned long>(xcb_get_setup(X)->resource_id_mask);
    for (unsigned long Id = Base + 1; Id < Base + 256; ++Id) xcb_free_gc(X, xcb_gcontext_t(Id));
    xcb_flush(X);
  }
  bool AnswersPing(long Serial) {
    const Window Root = DefaultRootWindow(Probe);
    XSelectInput(Probe, Root, SubstructureNotifyMask);
    SendProtocolMessage(Client, "_NET_WM_PING", Serial);
    return WaitUntil(
        [&] {
          XEvent E;
          while (XCheckTypedWindowEvent(Probe, Root, ClientMessage, &E))
            if (E.xclient.data.l[1] == Serial) return true;
          return false;
        },
        10000);
  }

  std::string Folder, Fifo;
  int Reader = -1, Filler = -1;
  std::unique_ptr<TChildProcess> Program;
  Window Client = 0;
};

TEST_F(TXErrorTest, RepeatedErrorsAreReportedOnceThenCountedAndAFullStderrStopsNothing) {
  FillPipe();
  StartProgram();
  FreeProgramsGcs();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // for presents to fail: no answer needs it
  EXPECT_TRUE(AnswersPing(1)) << "no answer with stderr full";
  EXPECT_TRUE(AnswersPing(2)) << "no answer with stderr full";

  // Read again: from here on each report reaches the pipe.
  Drain();
  std::string Err;
  EXPECT_TRUE(WaitUntil(
      [&] {
        Err += Drain();
        return Err.find(", 100 times so far\n") != std::string::npos;
      },
      60000))
      << Err;
  std::map<std::string, int> LinesOfKind;  // by the text before the count
  std::istringstream Lines(Err);
  for (std::string Line; std::getline(Lines, Line);) {
    EXPECT_EQ(Line.rfind("x11_widgetset_probe: X error: BadGC", 0), 0u) << Line;
    ++LinesOfKind[Line.substr(0, Line.find(')', Line.find("(request")) + 1)];
  }
  for (const auto& [Kind, Count] : LinesOfKind)
    EXPECT_LE(Count, 3) << Kind << ": once, then at 10 and 100 repeats at most:\n" << Err;

  SendProtocolMessage(Client, "WM_DELETE_WINDOW");
  ASSERT_TRUE(Program->WaitExit(10000)) << "no exit after WM_DELETE_WINDOW";
  EXPECT_TRUE(WIFEXITED(Program->ExitStatus()) && WEXITSTATUS(Program->ExitStatus()) == 0)
      << "wait status " << Program->ExitStatus();
}

}  // namespace
