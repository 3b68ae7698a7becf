#pragma once
// A program started by a test, with its output in files the test can read
// while it runs. It is killed when the object goes, and dies with the test.

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TChildProcess {
 public:
  // Starts Argv[0] (searched on PATH) with the test's environment changed by
  // Env: a value sets the variable, nullopt removes it.
  using TEnv = std::vector<std::pair<std::string, std::optional<std::string>>>;
  explicit TChildProcess(const std::vector<std::string>& Argv, const TEnv& Env = {});
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Waits up to TimeoutMs for the program to end; false if it is still running.
  bool WaitExit(int TimeoutMs);
  // The wait status once it has ended.
  int ExitStatus() const { return WaitStatus; }
  bool Running() const { return Pid > 0 && !Exited; }
  void Signal(int Sig);
  pid_t Id() const { return Pid; }

  std::string Stdout() const;
  std::string Stderr() const;
  // Waits up to TimeoutMs for Needle to appear on its standard output.
  bool WaitForOutput(const std::string& Needle, int TimeoutMs);

 private:
  pid_t Pid = -1;
  bool Exited = false;
  int WaitStatus = 0;
  std::string OutPath, ErrPath;
};

// Whether an executable of this name is on PATH.
bool ProgramInstalled(const std::string& Name);
// Runs a program to its end (at most TimeoutMs); returns its wait status, or -1 on timeout.
int RunProgram(const std::vector<std::string>& Argv, int TimeoutMs = 10000);
