// Windows: a window per form with a top-down 32-bit DIB section as its
// framebuffer (the pixels already in our 0x00RRGGBB layout), shown with BitBlt;
// the loop waits in MsgWaitForMultipleObjectsEx on a high-resolution waitable
// timer armed for the next deadline.
#include "Win32WidgetSet.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Win32Accessibility.h"
#include "Win32MessageTranslation.h"
#include "toolkit/fonts/win32/Win32Text.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/base/ProgramName.h"
#include "toolkit/graphics/FontSource.h"
#include "toolkit/widgetset/FramebufferSize.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

[[noreturn]] void Fatal(const char* What) {
  std::fprintf(stderr, "%s: %s (error %lu)\n", ProgramName(), What, static_cast<unsigned long>(GetLastError()));
  std::exit(1);
}

// The virtual screen: every monitor's area together.
TSize ScreenSize() {
  const int Width = GetSystemMetrics(SM_CXVIRTUALSCREEN), Height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  return {Width > 0 ? Width : MaxClientSide, Height > 0 ? Height : MaxClientSide};
}

class TWin32WidgetSet;

class TWin32Window final : public TNativeWindow {
 public:
  TWin32Window(TWin32WidgetSet& Set, const TWindowParams& Params, TWindowEventSink& Sink);
  ~TWin32Window() override;
  TWin32Window(const TWin32Window&) = delete;
  TWin32Window& operator=(const TWin32Window&) = delete;

  const TPixelSurface& Framebuffer() override { return Frame; }
  void Show() override {
    ShowWindow(Handle, SW_SHOWNORMAL);
    if (Accessibility) Accessibility->Shown();
  }
  void Present(const TRect& Area) override;
  void AccessibleChanged(TAccessible& Object, TAccessibleChange Change) override {
    if (Accessibility) Accessibility->Changed(Object, Change);
  }

  LRESULT Message(UINT Msg, WPARAM W, LPARAM L);
  HWND Hwnd() const { return Handle; }
  bool HasDc() const { return WindowDc != nullptr; }

 private:
  void WantMouseLeave(bool Wanted) override {
    Input.LeaveWanted = Wanted;
    if (Wanted != Input.TrackingLeave) TrackLeave(Wanted);
  }
  // Asks the platform to report the pointer's leave, or no longer.
  void TrackLeave(bool On) {
    TRACKMOUSEEVENT Track{sizeof Track, DWORD(On ? TME_LEAVE : TME_LEAVE | TME_CANCEL), Handle, HOVER_DEFAULT};
    if (TrackMouseEvent(&Track)) Input.TrackingLeave = On;
  }
  // What the translation of Msg needs to know of the platform.
  TWin32Facts FactsFor(UINT Msg) const;
  // The rectangles of the area the platform asks to be painted.
  std::vector<TRect> UpdateAreas() const;
  // A DIB section of Width x Height (a size of FramebufferSize's) keeping the pixels that fit.
  void Reallocate(std::int32_t Width, std::int32_t Height);

  TWin32WidgetSet& Set;
  TWindowEventSink& Sink;
  TColor Color;
  HWND Handle = nullptr;
  HDC WindowDc = nullptr;  // the window's own (CS_OWNDC)
  HDC MemoryDc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Previous = nullptr;
  TPixelSurface Frame;
  TWin32Input Input;
  std::unique_ptr<TWin32Accessibility> Accessibility;  // the contents for assistive technology, if any
};

class TWin32WidgetSet final : public TWidgetSet {
 public:
  explicit TWin32WidgetSet(const std::string& ApplicationClass);
  ~TWin32WidgetSet() override;

  std::unique_ptr<TNativeWindow> NewWindow(const TWindowParams& Params, TWindowEventSink& Sink) override;
  TFontSource* Fonts() override { return &SystemFontSource(); }
  TColor SystemColor(TSystemColor Role) override {
    switch (Role) {
      case TSystemColor::ButtonFace: return GetSysColor(COLOR_BTNFACE);  // a COLORREF is 0x00BBGGRR
    }
    return DefaultSystemColor(Role);
  }
  // The platform's own refusals: a window whose device context it will not
  // give, and no memory device context left for an image.
  bool GrantWindowContext(TNativeWindow& Window) override {
    return static_cast<TWin32Window&>(Window).HasDc();
  }
  bool GrantImageContext() override {
    const HDC Dc = CreateCompatibleDC(nullptr);
    if (!Dc) return false;
    DeleteDC(Dc);
    return true;
  }
  TMonoTime Now() override;
  void WaitEvents(std::optional<TMonoTime> Deadline) override;

  const std::wstring& ClassName() const { return Class; }
  HINSTANCE Instance() const { return Module; }
  // Inside the platform's own loop (a window moved or sized): the due timers.
  void RunDueTimersInModalLoop() {
    if (TTimerRunner* Runner = TimerRunner()) {
      const std::optional<TMonoTime> Next = Runner->NextDeadline();
      if (Next && *Next <= Now()) Runner->RunDueTimers();
    }
  }

 private:
  bool DeliverPending();
  // Arms the timer for Deadline, Left from now, unless it expires then
  // already. A deadline a whole number of milliseconds after the last arms it
  // to repeat at that step, so that the next on that grid needs no call.
  bool Arm(TMonoTime Deadline, TMonoTime Left);

  std::wstring Class;
  HINSTANCE Module;
  HANDLE Timer = nullptr;
  std::optional<TMonoTime> NextExpiry, LastDeadline;  // the timer's next expiry as armed; the last deadline
  TMonoTime Period{};                                 // its repeat, zero: once
  LARGE_INTEGER Frequency{};
};

LRESULT CALLBACK WindowProc(HWND Hwnd, UINT Msg, WPARAM W, LPARAM L) {
  if (Msg == WM_NCCREATE) {
    const auto* Create = reinterpret_cast<const CREATESTRUCTW*>(L);
    SetWindowLongPtrW(Hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Create->lpCreateParams));
  }
  auto* Window = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(Hwnd, GWLP_USERDATA));
  if (!Window || !Window->Hwnd()) return DefWindowProcW(Hwnd, Msg, W, L);
  return Window->Message(Msg, W, L);
}

TWin32WidgetSet::TWin32WidgetSet(const std::string& ApplicationClass)
    : Class(Widen(ApplicationClass)), Module(GetModuleHandleW(nullptr)) {
  QueryPerformanceFrequency(&Frequency);
  WNDCLASSEXW C{};
  C.cbSize = sizeof C;
  // No CS_DBLCLKS: a second press soon after the first is a press like any
  // other, not a double click the controls would never see. CS_OWNDC: each
  // window keeps one device context for its life, so that a present asks the
  // platform for none.
  C.style = CS_OWNDC;
  C.lpfnWndProc = WindowProc;
  C.hInstance = Module;
  C.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  C.hIcon = static_cast<HICON>(LoadImageW(Module, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                          GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  C.hIconSm = static_cast<HICON>(LoadImageW(Module, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                            GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  C.lpszClassName = Class.c_str();
  if (!RegisterClassExW(&C)) Fatal("cannot register the window class");
  // A high-resolution timer where the platform has one (Windows 10 1803 on);
  // elsewhere a plain one, with the system's timer resolution at 1 ms.
  Timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (!Timer) {
    Timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    timeBeginPeriod(1);
  }
  if (!Timer) Fatal("cannot create a waitable timer");
}

TWin32WidgetSet::~TWin32WidgetSet() {
  if (Timer) CloseHandle(Timer);
  UnregisterClassW(Class.c_str(), Module);
}

TMonoTime TWin32WidgetSet::Now() {
  LARGE_INTEGER Count;
  QueryPerformanceCounter(&Count);
  const std::int64_t Seconds = Count.QuadPart / Frequency.QuadPart;
  const std::int64_t Rest = Count.QuadPart % Frequency.QuadPart;
  return TMonoTime(Seconds * 1000000000 + Rest * 1000000000 / Frequency.QuadPart);
}

bool TWin32WidgetSet::DeliverPending() {
  bool Any = false;
  MSG M;
  while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) {
    // The platform's request to end the program (PostQuitMessage, or another
    // program's): it ends as a Windows program's loop does, returning the
    // quit's code from the program, whichever loop is running.
    if (M.message == WM_QUIT) std::exit(int(M.wParam));
    Any = true;
    DispatchMessageW(&M);
  }
  return Any;
}

bool TWin32WidgetSet::Arm(TMonoTime Deadline, TMonoTime Left) {
  using namespace std::chrono_literals;
  if (NextExpiry && *NextExpiry == Deadline) {
    LastDeadline = Deadline;
    return true;
  }
  const TMonoTime Step = LastDeadline ? Deadline - *LastDeadline : TMonoTime::zero();
  const bool Steady = Step > TMonoTime::zero() && Step <= 1s && Step % 1ms == TMonoTime::zero();
  LARGE_INTEGER Due;
  Due.QuadPart = -std::max<std::int64_t>(1, (Left.count() + 99) / 100);  // relative, in 100 ns, not early
  LastDeadline = Deadline;
  if (!SetWaitableTimer(Timer, &Due, Steady ? LONG(Step / 1ms) : 0, nullptr, nullptr, FALSE)) {
    NextExpiry.reset();
    return false;
  }
  NextExpiry = Deadline;
  Period = Steady ? Step : TMonoTime::zero();
  return true;
}

void TWin32WidgetSet::WaitEvents(std::optional<TMonoTime> Deadline) {
  if (!Deadline && Period > TMonoTime::zero()) {  // no timer due: a repeating one would wake the platform
    CancelWaitableTimer(Timer);
    NextExpiry.reset();
    Period = TMonoTime::zero();
  }
  for (;;) {
    if (DeliverPending()) return;
    DWORD Count = 0;
    if (Deadline) {
      const TMonoTime Left = *Deadline - Now();
      if (Left <= TMonoTime::zero()) return;
      if (Arm(*Deadline, Left)) Count = 1;
    }
    const DWORD Result = MsgWaitForMultipleObjectsEx(Count, &Timer, INFINITE, QS_ALLINPUT,
                                                     MWMO_INPUTAVAILABLE);
    if (Result == WAIT_OBJECT_0 && Count == 1) {
      // Expired: a repeating timer expires next a period on (an early or a
      // stale expiry makes the next Arm set it anew).
      if (Period > TMonoTime::zero())
        NextExpiry = *NextExpiry + Period;
      else
        NextExpiry.reset();
      if (Now() >= *Deadline) return;
    }
    if (Result == WAIT_FAILED) return;
  }
}

std::unique_ptr<TNativeWindow> TWin32WidgetSet::NewWindow(const TWindowParams& Params, TWindowEventSink& Sink) {
  CheckClientSize("win32", Params.ClientWidth, Params.ClientHeight);
  return std::make_unique<TWin32Window>(*this, Params, Sink);
}

TWin32Window::TWin32Window(TWin32WidgetSet& Set, const TWindowParams& Params, TWindowEventSink& Sink)
    : Set(Set), Sink(Sink), Color(Params.Color) {
  MemoryDc = CreateCompatibleDC(nullptr);
  if (!MemoryDc) throw EOutOfResources("Out of system resources");
  const TSize S = FramebufferSize({Params.ClientWidth, Params.ClientHeight}, ScreenSize(), SmallestFramebuffer);
  Reallocate(S.Width, S.Height);
  const DWORD Style = Params.Sizeable ? WS_OVERLAPPEDWINDOW : (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
  const DWORD ExStyle = Params.Owner ? WS_EX_DLGMODALFRAME : 0;
  // The outer frame the platform computes for this style around the client area.
  RECT Outer{0, 0, Params.ClientWidth, Params.ClientHeight};
  AdjustWindowRectEx(&Outer, Style, FALSE, ExStyle);
  const int Width = Outer.right - Outer.left, Height = Outer.bottom - Outer.top;
  int X = Params.Left, Y = Params.Top;
  HWND Owner = Params.Owner ? static_cast<TWin32Window*>(Params.Owner)->Hwnd() : nullptr;
  if (Params.CenterOnOwner && Owner) {
    RECT O;
    GetWindowRect(Owner, &O);
    X = O.left + (O.right - O.left - Width) / 2;
    Y = O.top + (O.bottom - O.top - Height) / 2;
  }
  const std::wstring Caption = Widen(Params.Caption);
  HWND Created = CreateWindowExW(ExStyle, Set.ClassName().c_str(), Caption.c_str(), Style, X, Y, Width, Height,
                                 Owner, nullptr, Set.Instance(), this);
  if (!Created) {
    SelectObject(MemoryDc, Previous);
    DeleteObject(Bitmap);
    DeleteDC(MemoryDc);
    throw EOutOfResources("Error creating window");
  }
  Handle = Created;
  WindowDc = GetDC(Handle);  // the window's own: valid as long as it lives, never released
  if (Params.Accessible) Accessibility = std::make_unique<TWin32Accessibility>(Handle, *Params.Accessible);
}

TWin32Window::~TWin32Window() {
  Accessibility.reset();  // before the window goes: clients asking later get an error
  if (Handle) {
    SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
    DestroyWindow(Handle);
  }
  if (Previous) SelectObject(MemoryDc, Previous);
  if (Bitmap) DeleteObject(Bitmap);
  if (MemoryDc) DeleteDC(MemoryDc);
}

void TWin32Window::Reallocate(std::int32_t Width, std::int32_t Height) {
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof Info.bmiHeader;
  Info.bmiHeader.biWidth = Width;
  Info.bmiHeader.biHeight = -Height;  // top-down: row 0 is the top one
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiHeader.biCompression = BI_RGB;
  void* Bits = nullptr;
  HBITMAP New = CreateDIBSection(MemoryDc, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  if (!New || !Bits) {
    if (New) DeleteObject(New);
    throw EOutOfResources("Out of system resources");
  }
  GdiFlush();  // nothing of the platform's still reads the old pixels
  const TPixelSurface NewFrame{static_cast<TPixel*>(Bits), Width, Height, Width};
  if (Bitmap)
    CopyKeptPixels(Frame, NewFrame, ColorToPixel(Color));
  else
    for (std::int32_t Y = 0; Y < Height; ++Y) std::fill_n(NewFrame.Row(Y), Width, ColorToPixel(Color));
  HGDIOBJ Old = SelectObject(MemoryDc, New);
  if (!Previous) Previous = Old;
  if (Bitmap) DeleteObject(Bitmap);
  Bitmap = New;
  Frame = NewFrame;
}

void TWin32Window::Present(const TRect& Area) {
  const TRect A = Frame.Clip(Area);
  if (A.IsEmpty()) return;
  if (!WindowDc) return;
  BitBlt(WindowDc, A.Left, A.Top, A.Right - A.Left, A.Bottom - A.Top, MemoryDc, A.Left, A.Top, SRCCOPY);
  GdiFlush();  // shown before the controls write again
}

TWin32Facts TWin32Window::FactsFor(UINT Msg) const {
  TWin32Facts F;
  F.Framebuffer = {Frame.Width, Frame.Height};
  if (Msg == WM_SIZE) {
    RECT Client;
    F.Minimised = IsIconic(Handle);
    F.Client = GetClientRect(Handle, &Client) ? TSize{Client.right, Client.bottom} : F.Framebuffer;
    F.Screen = ScreenSize();
  } else if (Msg == WM_PAINT) {
    F.UpdateAreas = UpdateAreas();
  }
  return F;
}

std::vector<TRect> TWin32Window::UpdateAreas() const {
  // Up to this many rectangles one by one; a region of more, as its bounding box.
  constexpr DWORD Most = 16;
  struct {
    RGNDATAHEADER Header;
    RECT Rects[Most];
  } Data;
  std::vector<TRect> Areas;
  const HRGN Region = CreateRectRgn(0, 0, 0, 0);
  if (!Region) return Areas;
  if (GetUpdateRgn(Handle, Region, FALSE) > NULLREGION) {
    if (GetRegionData(Region, sizeof Data, reinterpret_cast<RGNDATA*>(&Data)) && Data.Header.nCount <= Most) {
      for (DWORD I = 0; I < Data.Header.nCount; ++I) {
        const RECT& R = Data.Rects[I];
        Areas.push_back({R.left, R.top, R.right, R.bottom});
      }
    } else {
      RECT Box;
      GetRgnBox(Region, &Box);
      Areas.push_back({Box.left, Box.top, Box.right, Box.bottom});
    }
  }
  DeleteObject(Region);
  return Areas;
}

LRESULT TWin32Window::Message(UINT Msg, WPARAM W, LPARAM L) {
  const TWin32Translation T = TranslateWin32Message(Msg, W, L, FactsFor(Msg), Input);
  using TStep = TWin32Translation::TStep;
  switch (T.Step) {
    case TStep::None: break;
    case TStep::Default: return DefWindowProcW(Handle, Msg, W, L);
    case TStep::Validate: {
      PAINTSTRUCT Paint;
      BeginPaint(Handle, &Paint);
      EndPaint(Handle, &Paint);
      break;
    }
    case TStep::Reallocate: Reallocate(T.Event.Width, T.Event.Height); break;
    case TStep::Capture: SetCapture(Handle); break;
    case TStep::ReleaseCapture: ReleaseCapture(); break;
    case TStep::TrackLeave: TrackLeave(true); break;
    case TStep::StartModalTimer: SetTimer(Handle, ModalLoopTimer, USER_TIMER_MINIMUM, nullptr); break;
    case TStep::StopModalTimer: KillTimer(Handle, ModalLoopTimer); break;
    case TStep::RunDueTimers: Set.RunDueTimersInModalLoop(); break;
    case TStep::AnswerObject:
      if (Accessibility)
        if (const std::optional<LRESULT> Answer = Accessibility->Answer(W, L)) return *Answer;
      return DefWindowProcW(Handle, Msg, W, L);
    case TStep::RequestArrived:
      if (Accessibility) Accessibility->RequestArrived();
      break;
    case TStep::RunCall:
      if (Accessibility) Accessibility->RunCall(L);
      break;
  }
  if (T.Deliver) Sink.WindowEvent(T.Event);
  for (const TRect& Area : T.Exposed) {
    TWindowEvent E;
    E.Kind = TWindowEvent::TKind::Exposed;
    E.Area = Area;
    Sink.WindowEvent(E);
  }
  return T.Result;
}

}  // namespace

std::unique_ptr<TWidgetSet> CreateWin32WidgetSet(const std::string& ApplicationClass) {
  return std::make_unique<TWin32WidgetSet>(ApplicationClass);
}

HWND Win32WindowHandle(TNativeWindow& Window) { return static_cast<TWin32Window&>(Window).Hwnd(); }
