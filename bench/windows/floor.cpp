// The floor of the Windows benchmark: the least a program could do for the
// drifting cloud on this platform. A window of sky.exe's client size whose
// first press starts a high-resolution waitable timer of 30 ms; each tick
// copies the 597 x 60 band from a store of its own into the window's DIB
// section and puts that band on the window with one BitBlt on the window's own
// device context (CS_OWNDC, got once), nothing else.
// Closing the window ends it.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr int ClientWidth = 625, ClientHeight = 458;
constexpr int BandLeft = 15, BandTop = 49, BandWidth = 597, BandHeight = 60;  // rows 40-99 of the paint box

HDC MemoryDc = nullptr;
std::uint32_t* Pixels = nullptr;
HANDLE Timer = nullptr;
bool Ticking = false;

LRESULT CALLBACK WindowProc(HWND Window, UINT Msg, WPARAM W, LPARAM L) {
  switch (Msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT Paint;
      const HDC Dc = BeginPaint(Window, &Paint);
      const RECT& R = Paint.rcPaint;
      BitBlt(Dc, R.left, R.top, R.right - R.left, R.bottom - R.top, MemoryDc, R.left, R.top, SRCCOPY);
      EndPaint(Window, &Paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!Ticking) {
        LARGE_INTEGER Due;
        Due.QuadPart = -300000;  // 30 ms, in 100 ns
        Ticking = SetWaitableTimer(Timer, &Due, 30, nullptr, nullptr, FALSE) != 0;
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(Window, Msg, W, L);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int) {
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof Class;
  Class.lpfnWndProc = WindowProc;
  Class.hInstance = Instance;
  Class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  Class.lpszClassName = L"SkyFloor";
  Class.style = CS_OWNDC;
  if (!RegisterClassExW(&Class)) return 1;
  Timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (!Timer) Timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  if (!Timer) return 1;

  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof Info.bmiHeader;
  Info.bmiHeader.biWidth = ClientWidth;
  Info.bmiHeader.biHeight = -ClientHeight;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiHeader.biCompression = BI_RGB;
  MemoryDc = CreateCompatibleDC(nullptr);
  void* Bits = nullptr;
  const HBITMAP Bitmap = CreateDIBSection(MemoryDc, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  if (!Bitmap || !Bits) return 1;
  SelectObject(MemoryDc, Bitmap);
  Pixels = static_cast<std::uint32_t*>(Bits);
  std::fill_n(Pixels, ClientWidth * ClientHeight, 0x00F0F0F0u);
  const std::vector<std::uint32_t> Store(std::size_t(BandWidth) * BandHeight, 0x0000A2E8u);

  const DWORD Style = WS_OVERLAPPEDWINDOW;
  RECT Outer{0, 0, ClientWidth, ClientHeight};
  AdjustWindowRectEx(&Outer, Style, FALSE, 0);
  const HWND Window = CreateWindowExW(0, Class.lpszClassName, L"Floor", Style, 309, 186, Outer.right - Outer.left,
                                      Outer.bottom - Outer.top, nullptr, nullptr, Instance, nullptr);
  if (!Window) return 1;
  const HDC WindowDc = GetDC(Window);
  ShowWindow(Window, SW_SHOWNORMAL);

  for (;;) {
    const DWORD Result = MsgWaitForMultipleObjectsEx(1, &Timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (Result == WAIT_OBJECT_0) {
      for (int Y = 0; Y < BandHeight; ++Y)
        std::memcpy(Pixels + std::size_t(BandTop + Y) * ClientWidth + BandLeft, Store.data() + std::size_t(Y) * BandWidth,
                    BandWidth * sizeof(std::uint32_t));
      BitBlt(WindowDc, BandLeft, BandTop, BandWidth, BandHeight, MemoryDc, BandLeft, BandTop, SRCCOPY);
      GdiFlush();
    }
    MSG M;
    while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) {
      if (M.message == WM_QUIT) return int(M.wParam);
      TranslateMessage(&M);
      DispatchMessageW(&M);
    }
  }
}
