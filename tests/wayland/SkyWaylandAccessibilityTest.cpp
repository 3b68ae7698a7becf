// The real program on a private headless sway with a session bus of its own
// (the compositor needs none), read and driven by a client on that bus: a
// pyatspi client reads and presses the parts and answers the error box
// (tests/atspi/wayland-client.py), and the program runs on without a session
// bus and after its accessibility bus dies (tests/atspi/bus-gone.py).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/SwayCompositor.h"

namespace {

struct TClientCase {
  const char* Name;
  std::vector<std::string> Argv;  // the script in tests/atspi, then its arguments
};

void PrintTo(const TClientCase& Case, std::ostream* Out) { *Out << Case.Argv[0]; }

class TSkyWaylandAccessibilityTest : public testing::TestWithParam<TClientCase> {};

TEST_P(TSkyWaylandAccessibilityTest, TheClientPasses) {
  if (!TSwayCompositor::Installed() || !ProgramInstalled("dbus-run-session"))
    GTEST_SKIP() << "needs sway, wayvnc, grim, wtype and dbus-run-session";
  TSwayCompositor Sway;
  std::string Why;
  ASSERT_TRUE(Sway.Start(Why)) << Why;
  // The bus's runtime directory is the test's own (sway's may belong to
  // another user); the program reaches the compositor by the socket's path.
  char Template[] = "/tmp/sky-bus-XXXXXX";
  ASSERT_TRUE(mkdtemp(Template));
  const std::string Dir = Template;
  std::vector<std::string> Argv = {"dbus-run-session", "--", SKY_PYTHON, SKY_ATSPI_DIR "/" + GetParam().Argv[0]};
  Argv.insert(Argv.end(), GetParam().Argv.begin() + 1, GetParam().Argv.end());
  TChildProcess Client(Argv, {{"XDG_RUNTIME_DIR", Dir},
                              {"HOME", Dir},
                              {"WAYLAND_DISPLAY", Sway.RuntimeDir() + "/" + Sway.Display()},
                              {"SWAYSOCK", Sway.IpcPath()},
                              {"SKY_VNC_SOCKET", Sway.RuntimeDir() + "/vnc"},
                              {"WAYLAND_SOCKET", std::nullopt},
                              {"DISPLAY", std::nullopt},
                              {"SKY_WIDGET_SET", std::nullopt},
                              {"NO_AT_BRIDGE", std::nullopt},
                              {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}});
  const bool Ended = Client.WaitExit(100000);
  if (!Ended) Client.Signal(SIGKILL);
  EXPECT_TRUE(Ended && WIFEXITED(Client.ExitStatus()) && WEXITSTATUS(Client.ExitStatus()) == 0)
      << Client.Stdout() << Client.Stderr();
  std::error_code Error;
  std::filesystem::remove_all(Dir, Error);
}

// The failing allocation brings the error box about at the press (none under
// a sanitizer, whose runtime takes the memory past it: the press paints then).
INSTANTIATE_TEST_SUITE_P(
    Clients, TSkyWaylandAccessibilityTest,
    testing::Values(TClientCase{"PyatspiReadsThePartsPressesAndAnswersTheErrorBox",
                                {"wayland-client.py", SKY_PROGRAM, SKY_FAILING_ALLOCATION}},
                    TClientCase{"TheProgramRunsOnWithoutABusAndAfterItDies", {"bus-gone.py", SKY_PROGRAM}}),
    [](const testing::TestParamInfo<TClientCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
