// Reads the program's main window from inside the platform, where the window
// manager's own frame does not show: waits for a top-level window of the given
// caption, prints its rectangles, then, if asked, makes it close as the user
// would (WM_CLOSE, or the system menu's Close).
//   window-probe CAPTION [close|syscommand]
// prints "window L T R B" (GetWindowRect) and "client W H" (GetClientRect);
// exits 1 when no such window appears within 30 s.
//   window-probe --button-face
// prints the system's button-face colour as RRGGBB.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ShownWindow.h"

int main(int Argc, char** Argv) {
  if (Argc < 2) {
    std::fprintf(stderr, "usage: window-probe CAPTION [close|syscommand]\n");
    return 2;
  }
  if (std::strcmp(Argv[1], "--button-face") == 0) {
    const COLORREF Face = GetSysColor(COLOR_BTNFACE);
    std::printf("%02X%02X%02X\n", GetRValue(Face), GetGValue(Face), GetBValue(Face));
    return 0;
  }
  const std::string Caption = Argv[1];
  const HWND Window = WaitForShownWindow(Caption);
  if (!Window) {
    std::fprintf(stderr, "no window \"%s\" appeared\n", Caption.c_str());
    return 1;
  }
  RECT Outer{}, Client{};
  GetWindowRect(Window, &Outer);
  GetClientRect(Window, &Client);
  std::printf("window %ld %ld %ld %ld\n", Outer.left, Outer.top, Outer.right, Outer.bottom);
  std::printf("client %ld %ld\n", Client.right - Client.left, Client.bottom - Client.top);
  std::fflush(stdout);
  if (Argc > 2 && std::strcmp(Argv[2], "close") == 0) PostMessageW(Window, WM_CLOSE, 0, 0);
  if (Argc > 2 && std::strcmp(Argv[2], "syscommand") == 0)
    PostMessageW(Window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return 0;
}
