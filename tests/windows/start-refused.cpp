// Runs a program whose windows the platform refuses: starts it suspended,
// hooks its first thread's window creation with the hook library's
// RefuseWindows (which the platform loads into the program), lets it run, and
// exits with its exit code. Its standard handles are this program's.
//   start-refused HOOK.DLL PROGRAM.EXE
#include <windows.h>

#include <cstdio>

int wmain(int Argc, wchar_t** Argv) {
  if (Argc != 3) {
    std::fprintf(stderr, "usage: start-refused HOOK.DLL PROGRAM.EXE\n");
    return 2;
  }
  const HMODULE Hook = LoadLibraryW(Argv[1]);
  const auto Refuse = Hook ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(Hook, "RefuseWindows"))) : nullptr;
  if (!Refuse) {
    std::fprintf(stderr, "start-refused: no RefuseWindows in %ls (error %lu)\n", Argv[1], GetLastError());
    return 2;
  }
  STARTUPINFOW Start{};
  Start.cb = sizeof Start;
  Start.dwFlags = STARTF_USESTDHANDLES;
  Start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  Start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  Start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION Process{};
  if (!CreateProcessW(Argv[2], nullptr, nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &Start,
                      &Process)) {
    std::fprintf(stderr, "start-refused: cannot start %ls (error %lu)\n", Argv[2], GetLastError());
    return 2;
  }
  if (!SetWindowsHookExW(WH_CBT, Refuse, Hook, Process.dwThreadId)) {
    std::fprintf(stderr, "start-refused: cannot hook the program (error %lu)\n", GetLastError());
    TerminateProcess(Process.hProcess, 2);
    return 2;
  }
  ResumeThread(Process.hThread);
  // A thread that installed a hook keeps its messages flowing until the program ends.
  while (MsgWaitForMultipleObjects(1, &Process.hProcess, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG M;
    while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&M);
  }
  DWORD Code = 2;
  GetExitCodeProcess(Process.hProcess, &Code);
  return int(Code);
}
