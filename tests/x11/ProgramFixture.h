#pragma once
// Tests of a whole program on a private Xvfb under openbox: the program runs as
// a child process and the test looks at its window through its own connection.

#include "X11Fixture.h"  // first: gtest before Xlib

#include <memory>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/ProcessWindow.h"
#include "harness/WaitUntil.h"

class TProgramTest : public TX11Test {
 protected:
  bool WithWindowManager() const override { return true; }
  bool ConnectInProcess() const override { return false; }
  // The executable under test and its arguments.
  virtual std::string ProgramPath() const = 0;
  virtual std::vector<std::string> ProgramArguments() const { return {}; }

  // Starts the program and waits until its window is mapped inside a frame.
  void SetUp() override;
  void TearDown() override;

  TPoint RootPosition(Window W);
  // Waits up to TimeoutMs for the program to exit with code 0.
  bool EndsWithExitCode0(int TimeoutMs = 5000);

  std::unique_ptr<TChildProcess> Program;
  Window Client = 0;
};
