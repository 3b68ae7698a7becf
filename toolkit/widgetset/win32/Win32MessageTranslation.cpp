// Window messages as window events, decided from the message and the facts given.
#include "Win32MessageTranslation.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdint>

#include "toolkit/widgetset/FramebufferSize.h"
#include "toolkit/widgetset/KeyRule.h"

namespace {

// A key not listed here still gives an event, as Other.
TKey KeyOf(WPARAM Vk) {
  switch (Vk) {
    case VK_SPACE: return TKey::Space;
    case VK_RETURN: return TKey::Return;
    case VK_ESCAPE: return TKey::Escape;
    case VK_TAB: return TKey::Tab;
    case VK_LEFT: return TKey::Left;
    case VK_RIGHT: return TKey::Right;
    default: return TKey::Other;
  }
}

TMouseButton ButtonOf(UINT Msg) {
  switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return TMouseButton::Left;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return TMouseButton::Middle;
    default: return TMouseButton::Right;
  }
}

}  // namespace

// Starts from no step, no event and an answer of 0, so a bare return of T swallows the message.
// DefWindowProcW sees a message only when the step is Default, or AnswerObject with no answer
// found.
TWin32Translation TranslateWin32Message(UINT Msg, WPARAM W, LPARAM L, const TWin32Facts& Facts, TWin32Input& Input) {
  using TStep = TWin32Translation::TStep;
  using TKind = TWindowEvent::TKind;
  TWin32Translation T;
  TWindowEvent& V = T.Event;
  // Returns a copy of T, so a case must fill V's fields before calling it.
  const auto Deliver = [&](TKind Kind, TStep Step = TStep::None) {
    V.Kind = Kind;
    T.Step = Step;
    T.Deliver = true;
    return T;
  };
  const auto Step = [&](TStep S) {
    T.Step = S;
    return T;
  };
  const auto Mouse = [&](TKind Kind, TMouseButton Button, TStep S) {
    V.Button = Button;
    // Signed, as a captured pointer can be left of or above the client area: a low word of 0xFFFB
    // is -5, not 65531.
    V.X = GET_X_LPARAM(L);
    V.Y = GET_Y_LPARAM(L);
    return Deliver(Kind, S);
  };
  switch (Msg) {
    case WM_ERASEBKGND:
      T.Result = 1;  // every pixel is ours
      return T;
    case WM_PAINT:
      // Each rectangle of the area, not their bounding box: a window grown in
      // both directions lost an L of pixels, not the ones in its corner.
      for (const TRect& A : Facts.UpdateAreas)
        if (!A.IsEmpty()) T.Exposed.push_back(A);
      // Validates even when no rectangle was kept, since Windows repeats WM_PAINT while an update
      // area remains.
      return Step(TStep::Validate);
    case WM_SIZE: {
      // The message's words are anyone's to forge: the size is the client area's own.
      if (Facts.Minimised) return T;
      const TSize S = FramebufferSize(Facts.Client, Facts.Screen, SmallestFramebuffer);
      // A window restored to its former size keeps its framebuffer and its pixels.
      if (S == Facts.Framebuffer) return T;
      V.Width = S.Width;
      V.Height = S.Height;
      return Deliver(TKind::Resize, TStep::Reallocate);
    }
    case WM_ENTERSIZEMOVE:
      return Step(TStep::StartModalTimer);
    case WM_EXITSIZEMOVE:
      return Step(TStep::StopModalTimer);
    case WM_TIMER:
      return Step(W == ModalLoopTimer ? TStep::RunDueTimers : TStep::None);
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      return Mouse(TKind::MouseDown, ButtonOf(Msg), TStep::Capture);
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      return Mouse(TKind::MouseUp, ButtonOf(Msg),
                   W & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON) ? TStep::None : TStep::ReleaseCapture);
    case WM_MOUSEMOVE:
      return Mouse(TKind::MouseMove, TMouseButton::Left,
                   Input.LeaveWanted && !Input.TrackingLeave ? TStep::TrackLeave : TStep::None);
    case WM_MOUSELEAVE:
      // Windows ends its tracking with this message, so the next move must ask again.
      Input.TrackingLeave = false;
      return Deliver(TKind::MouseLeave);
    case WM_KEYDOWN:
      // Set before Press decides. An L of 0x40000001 has bit 30 set, so the key counts as already
      // held.
      Input.KeysHeld[W & 0xFF] = (L >> 30) & 1;  // the platform's own record: held down before this message
      if (!TKeyRule<256>{Input.KeysHeld, Input.KeysDown}.Press(W & 0xFF)) return T;
      V.Key = KeyOf(W);
      return Deliver(TKind::KeyDown);
    case WM_KEYUP:
      if (!TKeyRule<256>{Input.KeysHeld, Input.KeysDown}.Release(W & 0xFF)) return T;
      V.Key = KeyOf(W);
      return Deliver(TKind::KeyUp);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // On gaining focus too, because keys pressed or released while another window had it were
      // not reported here.
      TKeyRule<256>{Input.KeysHeld, Input.KeysDown}.FocusLost();
      return Deliver(Msg == WM_SETFOCUS ? TKind::FocusGained : TKind::FocusLost);
    case WM_CLOSE:  // the close button, the system menu's Close, Alt+F4
      // Without DefWindowProcW the window is not destroyed here; the sink decides.
      return Deliver(TKind::CloseRequest);
    case WM_GETOBJECT:
      return Step(TStep::AnswerObject);
    case AccessibleCallMessage:
      return Step(TStep::RunCall);
    case AccessibleRequestMessage:
      V.Object = std::uint64_t(W);
      if (L == AccessibleFocusRequest) return Deliver(TKind::AccessibleFocus, TStep::RequestArrived);
      // A bare cast of 0x100000000 would wrap to action 0; clamped, it becomes INT32_MAX.
      V.Action = std::int32_t(std::clamp<LPARAM>(L, INT32_MIN, INT32_MAX));
      return Deliver(TKind::AccessibleAction, TStep::RequestArrived);
    default:
      // WM_SYSKEYDOWN comes here too, which lets Windows turn Alt+F4 into WM_CLOSE.
      return Step(TStep::Default);
  }
}
