// The real program on a private headless sway with a session bus of its own
// (the compositor needs none): a pyatspi client on that bus reads and presses
// it (tests/atspi/wayland-client.py says what it checks).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>

#include "harness/ChildProcess.h"
#include "harness/SwayCompositor.h"

namespace {

TEST(TSkyWaylandAccessibilityTest, APyatspiClientReadsThePartsAndItsActionPaintsTheScene) {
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
  TChildProcess Client({"dbus-run-session", "--", SKY_PYTHON, SKY_ATSPI_DIR "/wayland-client.py", SKY_PROGRAM},
                       {{"XDG_RUNTIME_DIR", Dir},
                        {"HOME", Dir},
                        {"WAYLAND_DISPLAY", Sway.RuntimeDir() + "/" + Sway.Display()},
                        {"SWAYSOCK", Sway.IpcPath()},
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

}  // namespace
