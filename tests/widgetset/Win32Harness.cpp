/*
 * Acts as the user and the window system on a Win32 window, and reads its size and pixels back
 * through the window's handle. Mouse and keyboard go through SendInput into the system's input
 * stream, so they depend on the real cursor position and the foreground window. Their effects
 * reach the program only when its message loop runs, so a test has to pump after acting.
 */
#include "Win32Harness.h"

#include <windows.h>

#include "toolkit/widgetset/win32/Win32WidgetSet.h"

namespace {

// Mouse input at the screen point of the client point (X, Y), as the pointer
// device would send it.
void SendMouse(HWND Window, std::int32_t X, std::int32_t Y, DWORD Flags) {
  POINT At{X, Y};
  ClientToScreen(Window, &At);
  // The input below carries no coordinates, so the button event lands wherever the cursor is; it
  // has to be moved first.
  SetCursorPos(At.x, At.y);
  INPUT In{};
  In.type = INPUT_MOUSE;
  In.mi.dwFlags = Flags;
  SendInput(1, &In, sizeof In);
}

void SendKey(WORD Vk, DWORD Flags) {
  INPUT In{};
  In.type = INPUT_KEYBOARD;
  In.ki.wVk = Vk;
  In.ki.wScan = WORD(MapVirtualKeyW(Vk, MAPVK_VK_TO_VSC));
  In.ki.dwFlags = Flags;
  SendInput(1, &In, sizeof In);
}

WORD VirtualKey(TKey Key) {
  switch (Key) {
    case TKey::Space: return VK_SPACE;
    case TKey::Return: return VK_RETURN;
    case TKey::Escape: return VK_ESCAPE;
    case TKey::Tab: return VK_TAB;
    case TKey::Left: return VK_LEFT;
    case TKey::Right: return VK_RIGHT;
    case TKey::Other: break;
  }
  // Virtual key codes of letters equal their upper-case ASCII codes, so TKey::Other types an A.
  return 'A';
}

}  // namespace

bool TWin32Harness::Start(std::string& Why) {
  if (GetSystemMetrics(SM_CXSCREEN) <= 0) {
    Why = "no screen to show windows on";
    return false;
  }
  return true;
}

std::unique_ptr<TWidgetSet> TWin32Harness::Create() { return CreateWin32WidgetSet("SkyConformance"); }

TSize TWin32Harness::ClientSize(TNativeWindow& W) {
  RECT Client{};
  GetClientRect(Win32WindowHandle(W), &Client);
  // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
  return {Client.right, Client.bottom};
}

TPixel TWin32Harness::Shown(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
  const HWND Window = Win32WindowHandle(W);
  const HDC Dc = GetDC(Window);
  if (!Dc) return 0xFF000000;  // no pixel there: differs from every colour
  const COLORREF C = GetPixel(Dc, X, Y);
  ReleaseDC(Window, Dc);
  if (C == CLR_INVALID) return 0xFF000000;
  // COLORREF keeps red in the low byte and TPixel in the third: 0x00332211 becomes 0x00112233.
  return TPixel(GetRValue(C)) << 16 | TPixel(GetGValue(C)) << 8 | GetBValue(C);
}

void TWin32Harness::Resize(TNativeWindow& W, std::int32_t Width, std::int32_t Height) {
  const HWND Window = Win32WindowHandle(W);
  // SetWindowPos takes the outer size, so the frame is added first. With borders of 8 and a top of
  // 31, a 200 x 100 client gives (-8, -31, 208, 108), an outer size of 216 x 139.
  RECT Outer{0, 0, Width, Height};
  AdjustWindowRectEx(&Outer, DWORD(GetWindowLongPtrW(Window, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrW(Window, GWL_EXSTYLE)));
  SetWindowPos(Window, nullptr, 0, 0, Outer.right - Outer.left, Outer.bottom - Outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TWin32Harness::LoseArea(TNativeWindow& W, const TRect& Area) {
  const RECT Lost{Area.Left, Area.Top, Area.Right, Area.Bottom};
  // This only marks the area; the repaint comes when the window next handles WM_PAINT. TRUE has
  // the background erased as well.
  InvalidateRect(Win32WindowHandle(W), &Lost, TRUE);
  return true;
}

void TWin32Harness::Click(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
  const HWND Window = Win32WindowHandle(W);
  SendMouse(Window, X, Y, MOUSEEVENTF_MOVE);
  SendMouse(Window, X, Y, MOUSEEVENTF_LEFTDOWN);
  SendMouse(Window, X, Y, MOUSEEVENTF_LEFTUP);
}

// Leaves the left button down in the system's input state until Release is called.
void TWin32Harness::Press(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
  const HWND Window = Win32WindowHandle(W);
  SendMouse(Window, X, Y, MOUSEEVENTF_MOVE);
  SendMouse(Window, X, Y, MOUSEEVENTF_LEFTDOWN);
}

void TWin32Harness::Release(TNativeWindow& W, std::int32_t X, std::int32_t Y) {
  const HWND Window = Win32WindowHandle(W);
  SendMouse(Window, X, Y, MOUSEEVENTF_MOVE);
  SendMouse(Window, X, Y, MOUSEEVENTF_LEFTUP);
}

void TWin32Harness::Key(TNativeWindow& W, TKey Key) {
  const HWND Window = Win32WindowHandle(W);
  // Injected keys go to the focused window of the foreground thread, so the window is brought
  // forward before they are sent.
  SetForegroundWindow(Window);
  SetFocus(Window);
  SendKey(VirtualKey(Key), 0);
  SendKey(VirtualKey(Key), KEYEVENTF_KEYUP);
}

// Posted, not sent: the call returns at once, and the request is handled in a later turn of the
// loop.
void TWin32Harness::AskToClose(TNativeWindow& W) { PostMessageW(Win32WindowHandle(W), WM_CLOSE, 0, 0); }
