// Acts on a program's top-level window from inside the platform, for the
// tests: waits (up to 30 s) for a visible window of the given caption, then
//   terminate  ends its process with TerminateProcess (exit code 9)
//   move       posts SC_MOVE (the platform's keyboard move loop) and waits
//              until the window's thread is in that loop
//   end-move   posts Escape, which ends the move loop, and waits until it has
//   in-move    exits 0 if the window's thread is in the move loop, else 1
//   forge-sizes  sends WM_SIZE claiming 65535 x 65535, a size of all ones
//              and 0 x 0, as any other program may; prints "peak N" (the
//              window's process's peak working set in MB) and "client W H"
//   quit       posts WM_QUIT with exit code 3 to the window's thread
// Exits 1, saying why on stderr, when the window or the wait fails.
//   window-driver CAPTION ACTION
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ShownWindow.h"

namespace {

bool InMoveLoop(HWND Window) {
  GUITHREADINFO Info{};
  Info.cbSize = sizeof Info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(Window, nullptr), &Info) && (Info.flags & GUI_INMOVESIZE);
}

// Waits up to 10 s for the thread of Window to be in the move loop (or out of it).
bool WaitMoveLoop(HWND Window, bool In) {
  for (int Try = 0; Try < 200; ++Try) {
    if (InMoveLoop(Window) == In) return true;
    Sleep(50);
  }
  return false;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 3) {
    std::fprintf(stderr, "usage: window-driver CAPTION terminate|move|end-move|in-move|forge-sizes|quit\n");
    return 2;
  }
  const std::string Caption = Argv[1], Action = Argv[2];
  const HWND Window = WaitForShownWindow(Caption);
  if (!Window) {
    std::fprintf(stderr, "no window \"%s\" appeared\n", Caption.c_str());
    return 1;
  }
  if (Action == "terminate") {
    DWORD Id = 0;
    GetWindowThreadProcessId(Window, &Id);
    const HANDLE Process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, Id);
    if (!Process || !TerminateProcess(Process, 9) || WaitForSingleObject(Process, 10000) != WAIT_OBJECT_0) {
      std::fprintf(stderr, "cannot terminate the process of \"%s\" (error %lu)\n", Caption.c_str(), GetLastError());
      return 1;
    }
    CloseHandle(Process);
  } else if (Action == "move") {
    PostMessageW(Window, WM_SYSCOMMAND, SC_MOVE, 0);
    if (!WaitMoveLoop(Window, true)) {
      std::fprintf(stderr, "\"%s\" did not enter the move loop\n", Caption.c_str());
      return 1;
    }
  } else if (Action == "end-move") {
    PostMessageW(Window, WM_KEYDOWN, VK_ESCAPE, 0);
    if (!WaitMoveLoop(Window, false)) {
      std::fprintf(stderr, "\"%s\" did not leave the move loop\n", Caption.c_str());
      return 1;
    }
  } else if (Action == "forge-sizes") {
    for (const LPARAM Size : {MAKELPARAM(65535, 65535), LPARAM(-1), LPARAM(0)})
      SendMessageW(Window, WM_SIZE, SIZE_RESTORED, Size);
    DWORD Id = 0;
    GetWindowThreadProcessId(Window, &Id);
    const HANDLE Process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, Id);
    PROCESS_MEMORY_COUNTERS Counters{};
    if (!Process || !GetProcessMemoryInfo(Process, &Counters, sizeof Counters)) {
      std::fprintf(stderr, "cannot read the memory of \"%s\" (error %lu)\n", Caption.c_str(), GetLastError());
      return 1;
    }
    CloseHandle(Process);
    RECT Client{};
    GetClientRect(Window, &Client);
    std::printf("peak %zu\nclient %ld %ld\n", std::size_t(Counters.PeakWorkingSetSize >> 20), Client.right,
                Client.bottom);
  } else if (Action == "quit") {
    if (!PostThreadMessageW(GetWindowThreadProcessId(Window, nullptr), WM_QUIT, 3, 0)) {
      std::fprintf(stderr, "cannot post WM_QUIT to \"%s\" (error %lu)\n", Caption.c_str(), GetLastError());
      return 1;
    }
  } else if (Action == "in-move") {
    return InMoveLoop(Window) ? 0 : 1;
  } else {
    std::fprintf(stderr, "window-driver: unknown action \"%s\"\n", Action.c_str());
    return 2;
  }
  return 0;
}
