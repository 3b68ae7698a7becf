// The Win32 widget set's translation of window messages, from messages made in
// memory: one table, each row a message in turn over the same input state.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/widgetset/win32/Win32MessageTranslation.h"

namespace {

using TStep = TWin32Translation::TStep;
using TKind = TWindowEvent::TKind;

// A row is filled by position, so a new field belongs at the end, with a default; put in the
// middle, it would shift the values of the rows below. Rows stop at the last field that differs
// from its default.
struct TRow {
  const char* What;
  UINT Msg;
  WPARAM W;
  LPARAM L;
  TStep Step;
  std::optional<TKind> Delivered;  // none: nothing for the controls
  // Its Kind is not read: the kind is compared with Delivered, and then only the fields that
  // matter to that kind.
  TWindowEvent Expected{};         // the fields of Delivered's kind
  // What the platform would report when asked about the window at this message. Each row brings
  // its own, so a resize in one row does not change the framebuffer of the next.
  TWin32Facts Facts{};
  LRESULT Result = 0;
  // Compared on each row, so a row that leaves it empty also checks that nothing is exposed.
  std::vector<TRect> Exposed{};  // an Exposed event of each, in order
  bool LeaveWanted = true;       // the controls want to hear of the pointer's leave
};

// The button counts for presses and releases only; a move leaves it at Left and it is not
// compared.
TWindowEvent At(std::int32_t X, std::int32_t Y, TMouseButton Button = TMouseButton::Left) {
  TWindowEvent E;
  E.X = X;
  E.Y = Y;
  E.Button = Button;
  return E;
}
TWindowEvent OfKey(TKey Key) {
  TWindowEvent E;
  E.Key = Key;
  return E;
}
TWindowEvent Sized(std::int32_t Width, std::int32_t Height) {
  TWindowEvent E;
  E.Width = Width;
  E.Height = Height;
  return E;
}
// Object is 64 bits wide: the row with 0x123456789 would fail if the translation kept only the low
// 32 bits, 0x23456789.
TWindowEvent Request(std::uint64_t Object, std::int32_t Action = 0) {
  TWindowEvent E;
  E.Object = Object;
  E.Action = Action;
  return E;
}
// The facts of a WM_SIZE for a 625 x 458 framebuffer on a 1280 x 1024 screen.
TWin32Facts Client(std::int32_t Width, std::int32_t Height, bool Minimised = false) {
  TWin32Facts F;
  // The size rows are judged against this: a client area of 625 x 458 is no change, even when the
  // message's words say 65535 x 65535, while 700 x 500 needs new pixels. 3000 x 2000 is cut to the
  // screen's 1280 x 1024, and 0 x 0 becomes 1 x 1 unless the window is minimised.
  F.Framebuffer = {625, 458};
  F.Client = {Width, Height};
  F.Screen = {1280, 1024};
  F.Minimised = Minimised;
  return F;
}
TWin32Facts Update(std::vector<TRect> Areas) {
  TWin32Facts F;
  F.UpdateAreas = std::move(Areas);
  return F;
}
// Bit 30 of a key message's L is set when the key was down before it; the low bits hold the repeat
// count, hence 1 | Repeat.
constexpr LPARAM Repeat = LPARAM(1) << 30;
// Packs X into the low word and Y into the high one, as mouse messages do. A negative coordinate
// keeps its low 16 bits: -5 becomes 0xFFFB, which the translation must read as signed to give -5
// and not 65531.
constexpr LPARAM Point(int X, int Y) { return LPARAM(MAKELPARAM(WORD(X), WORD(Y))); }

TEST(TWin32TranslationTest, EachMessageBecomesItsEventAndItsStep) {
  // The order of the rows is part of the test. The key rows build on the keys held so far: Escape
  // goes down, the loss of the focus drops it, and so its later release delivers nothing. The
  // mouse moves likewise depend on whether the leave is already tracked. A row put between them
  // can change what the following ones should expect.
  const std::vector<TRow> Rows = {
      {"the background is never erased", WM_ERASEBKGND, 0, 0, TStep::None, {}, {}, {}, 1},
      {"paint: the update area is lost", WM_PAINT, 0, 0, TStep::Validate, {}, {}, Update({{3, 4, 50, 60}}), 0,
       {{3, 4, 50, 60}}},
      // Grown in both directions: the L of new pixels, not its bounding box.
      {"paint: each rectangle of the area", WM_PAINT, 0, 0, TStep::Validate, {}, {},
       Update({{625, 0, 700, 458}, {0, 458, 700, 500}}), 0, {{625, 0, 700, 458}, {0, 458, 700, 500}}},
      {"paint of nothing is validated only", WM_PAINT, 0, 0, TStep::Validate, {}, {}, Update({{5, 5, 5, 9}})},
      // A size's words are anyone's to forge: only the client area's own counts.
      {"forged 65535 x 65535, client unchanged", WM_SIZE, SIZE_RESTORED, Point(65535, 65535), TStep::None, {}, {},
       Client(625, 458)},
      {"forged all ones", WM_SIZE, SIZE_RESTORED, LPARAM(-1), TStep::None, {}, {}, Client(625, 458)},
      {"forged 0 x 0", WM_SIZE, SIZE_RESTORED, 0, TStep::None, {}, {}, Client(625, 458)},
      {"a real resize", WM_SIZE, SIZE_RESTORED, Point(700, 500), TStep::Reallocate, TKind::Resize, Sized(700, 500),
       Client(700, 500)},
      {"words that lie about a real resize", WM_SIZE, SIZE_RESTORED, Point(1, 1), TStep::Reallocate, TKind::Resize,
       Sized(800, 90), Client(800, 90)},
      {"larger than the screen: cut to it", WM_SIZE, SIZE_MAXIMIZED, 0, TStep::Reallocate, TKind::Resize,
       Sized(1280, 1024), Client(3000, 2000)},
      {"no client area: one pixel", WM_SIZE, SIZE_RESTORED, 0, TStep::Reallocate, TKind::Resize, Sized(1, 1),
       Client(0, 0)},
      {"minimised: the pixels stay", WM_SIZE, SIZE_RESTORED, 0, TStep::None, {}, {}, Client(0, 0, true)},
      {"the platform's size loop begins", WM_ENTERSIZEMOVE, 0, 0, TStep::StartModalTimer, {}},
      {"its timer runs the due timers", WM_TIMER, ModalLoopTimer, 0, TStep::RunDueTimers, {}},
      {"another timer does nothing", WM_TIMER, ModalLoopTimer + 1, 0, TStep::None, {}},
      {"the size loop ends", WM_EXITSIZEMOVE, 0, 0, TStep::StopModalTimer, {}},
      {"a press captures the pointer", WM_LBUTTONDOWN, MK_LBUTTON, Point(52, 436), TStep::Capture, TKind::MouseDown,
       At(52, 436)},
      {"left of and above the client area", WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, Point(-5, -7), TStep::Capture,
       TKind::MouseDown, At(-5, -7, TMouseButton::Right)},
      {"a release with a button still held keeps the capture", WM_RBUTTONUP, MK_LBUTTON, Point(9, 8), TStep::None,
       TKind::MouseUp, At(9, 8, TMouseButton::Right)},
      {"the last release ends it", WM_LBUTTONUP, 0, Point(10, 11), TStep::ReleaseCapture, TKind::MouseUp, At(10, 11)},
      {"the middle button", WM_MBUTTONDOWN, MK_MBUTTON, Point(1, 2), TStep::Capture, TKind::MouseDown,
       At(1, 2, TMouseButton::Middle)},
      {"no control wants the leave: none asked for", WM_MOUSEMOVE, 0, Point(29, 40), TStep::None, TKind::MouseMove,
       At(29, 40), {}, 0, {}, false},
      {"a move asks for the leave", WM_MOUSEMOVE, 0, Point(30, 40), TStep::TrackLeave, TKind::MouseMove, At(30, 40)},
      {"the next move is tracked already", WM_MOUSEMOVE, 0, Point(30, 41), TStep::None, TKind::MouseMove,
       At(30, 41)},
      {"the leave", WM_MOUSELEAVE, 0, 0, TStep::None, TKind::MouseLeave},
      {"and a move asks again", WM_MOUSEMOVE, 0, Point(31, 40), TStep::TrackLeave, TKind::MouseMove, At(31, 40)},
      {"Space goes down", WM_KEYDOWN, VK_SPACE, 1, TStep::None, TKind::KeyDown, OfKey(TKey::Space)},
      {"its repeat is no press", WM_KEYDOWN, VK_SPACE, 1 | Repeat, TStep::None, {}},
      {"and up", WM_KEYUP, VK_SPACE, 1, TStep::None, TKind::KeyUp, OfKey(TKey::Space)},
      {"a release of a key never pressed here", WM_KEYUP, VK_RETURN, 1, TStep::None, {}},
      {"Escape goes down", WM_KEYDOWN, VK_ESCAPE, 1, TStep::None, TKind::KeyDown, OfKey(TKey::Escape)},
      {"the focus goes", WM_KILLFOCUS, 0, 0, TStep::None, TKind::FocusLost},
      {"so its release is not this window's", WM_KEYUP, VK_ESCAPE, 1, TStep::None, {}},
      {"the focus comes", WM_SETFOCUS, 0, 0, TStep::None, TKind::FocusGained},
      {"other keys", WM_KEYDOWN, 'A', 1, TStep::None, TKind::KeyDown, OfKey(TKey::Other)},
      {"Tab", WM_KEYDOWN, VK_TAB, 1, TStep::None, TKind::KeyDown, OfKey(TKey::Tab)},
      {"the close button", WM_CLOSE, 0, 0, TStep::None, TKind::CloseRequest},
      // Assistive technology: its objects answer, its requests arrive as events.
      {"a client asks for an object", WM_GETOBJECT, 0, LPARAM(OBJID_CLIENT), TStep::AnswerObject, {}},
      {"a call from another thread", AccessibleCallMessage, 0, 1234, TStep::RunCall, {}},
      {"a press requested", AccessibleRequestMessage, WPARAM(0x123456789), 0, TStep::RequestArrived,
       TKind::AccessibleAction, Request(0x123456789)},
      {"the focus requested", AccessibleRequestMessage, 7, AccessibleFocusRequest, TStep::RequestArrived,
       TKind::AccessibleFocus, Request(7)},
      {"a forged action beyond any index", AccessibleRequestMessage, 7, LPARAM(1) << 40, TStep::RequestArrived,
       TKind::AccessibleAction, Request(7, INT32_MAX)},
      {"anything else is the platform's", WM_NCHITTEST, 0, Point(5, 5), TStep::Default, {}},
      {"the system menu's keys too", WM_SYSKEYDOWN, VK_F4, 1, TStep::Default, {}},
  };
  // Made once, outside the loop, because held keys and leave tracking have to last from one row to
  // the next.
  TWin32Input Input;
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.What);
    // Set anew for each row, so the one row with false does not affect the move after it, which
    // must ask for the leave.
    Input.LeaveWanted = R.LeaveWanted;
    const TWin32Translation T = TranslateWin32Message(R.Msg, R.W, R.L, R.Facts, Input);
    // The translation only names the step; the test plays the window that carries it out. Without
    // this the move to (30, 41) would ask for the leave a second time. Nothing here clears the
    // flag, so the translation must do it at WM_MOUSELEAVE for the move to (31, 40) to ask again.
    if (T.Step == TStep::TrackLeave) Input.TrackingLeave = true;  // as the platform grants it
    EXPECT_EQ(int(T.Step), int(R.Step));
    EXPECT_EQ(T.Result, R.Result);
    EXPECT_EQ(T.Exposed, R.Exposed);
    // An assertion and not an expectation: R.Delivered is dereferenced below and must hold a value
    // by then. A failure ends the whole test, so later rows are not run.
    ASSERT_EQ(T.Deliver, R.Delivered.has_value());
    if (!T.Deliver) continue;
    const TWindowEvent& E = T.Event;
    EXPECT_EQ(int(E.Kind), int(*R.Delivered));
    switch (E.Kind) {
      case TKind::Resize:
        EXPECT_EQ(E.Width, R.Expected.Width);
        EXPECT_EQ(E.Height, R.Expected.Height);
        break;
      case TKind::MouseDown:
      case TKind::MouseUp:
        EXPECT_EQ(int(E.Button), int(R.Expected.Button));
        // Presses and releases go on to compare the position as well.
        [[fallthrough]];
      case TKind::MouseMove:
        EXPECT_EQ(E.X, R.Expected.X);
        EXPECT_EQ(E.Y, R.Expected.Y);
        break;
      case TKind::KeyDown:
      case TKind::KeyUp: EXPECT_EQ(int(E.Key), int(R.Expected.Key)); break;
      // The action's index is held to the 32-bit range: 1 << 40 must arrive as INT32_MAX. Merely
      // cut to 32 bits it would be 0, the same as an ordinary press.
      case TKind::AccessibleAction: EXPECT_EQ(E.Action, R.Expected.Action); [[fallthrough]];
      case TKind::AccessibleFocus: EXPECT_EQ(E.Object, R.Expected.Object); break;
      // The pointer's leave, the focus changes and the close request are checked by their kind
      // alone.
      default: break;
    }
  }
}

}  // namespace
