// A hook library for start-refused: the platform's window-creation hook,
// which refuses every window of the thread it is installed on.
#include <windows.h>

// Nonzero for HCBT_CREATEWND: the window is destroyed and CreateWindowEx returns null.
extern "C" __declspec(dllexport) LRESULT CALLBACK RefuseWindows(int Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_CREATEWND) return 1;
  return CallNextHookEx(nullptr, Code, W, L);
}
