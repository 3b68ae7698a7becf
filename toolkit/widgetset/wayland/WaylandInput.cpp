/*
 * Turns what the seat's pointer and keyboard report into window events on the context's queue. The
 * seat's capabilities decide which device objects exist; each device's listener gets the context
 * as its data. An enter event records the window that later events are posted to and a leave event
 * clears it, so what arrives without such a window is dropped. Key events are translated through
 * the state built from the compositor's last usable keymap.
 */
#include "WaylandInput.h"

#include <linux/input-event-codes.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include "WaylandWindow.h"

namespace {

using TKind = TWindowEvent::TKind;

TWindowEvent Event(TKind Kind) {
  TWindowEvent E;
  E.Kind = Kind;
  return E;
}

// Posts at the position PointerAt stored last, since button events carry none of their own.
// PointerWindow is null while the pointer is over a surface WindowOf does not know, and the event
// is then dropped. Moves carry Left as a mere filler.
void PostMouse(TWaylandContext& C, TKind Kind, TMouseButton Button = TMouseButton::Left) {
  if (!C.PointerWindow) return;
  TWindowEvent E = Event(Kind);
  E.X = C.PointerX;
  E.Y = C.PointerY;
  E.Button = Button;
  C.Post(*C.PointerWindow, E);
}

// Coordinates are in 1/256 of a unit. An X of -128 (half a unit left of the window) truncates to
// 0, has low bits set and so becomes -1; an X of -256 is exactly -1, has no low bits set and stays
// -1.
void PointerAt(TWaylandContext& C, wl_fixed_t X, wl_fixed_t Y) {
  C.PointerX = wl_fixed_to_int(X);
  C.PointerY = wl_fixed_to_int(Y);
  // wl_fixed_to_int truncates toward zero: a point left of or above the window stays outside it.
  if (X < 0 && (X & 0xFF)) --C.PointerX;
  if (Y < 0 && (Y & 0xFF)) --C.PointerY;
}

// The entries are matched to events by position, so they must keep the protocol's order. Events of
// no interest still need an empty function, because libwayland aborts on an event whose entry is
// null.
const wl_pointer_listener PointerListener = {
    // enter
    [](void* Data, wl_pointer*, std::uint32_t, wl_surface* Surface, wl_fixed_t X, wl_fixed_t Y) {
      auto& C = *static_cast<TWaylandContext*>(Data);
      C.PointerWindow = C.WindowOf(Surface);
      PointerAt(C, X, Y);
      PostMouse(C, TKind::MouseMove);
    },
    // leave
    [](void* Data, wl_pointer*, std::uint32_t, wl_surface*) {
      auto& C = *static_cast<TWaylandContext*>(Data);
      // Posted before the pointer is cleared, as PointerWindow is what names the receiver.
      if (C.PointerWindow) C.Post(*C.PointerWindow, Event(TKind::MouseLeave));
      C.PointerWindow = nullptr;
    },
    // motion
    [](void* Data, wl_pointer*, std::uint32_t, wl_fixed_t X, wl_fixed_t Y) {
      auto& C = *static_cast<TWaylandContext*>(Data);
      PointerAt(C, X, Y);
      PostMouse(C, TKind::MouseMove);
    },
    // button: the compositor keeps the pointer on the window from a press to its release
    [](void* Data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t Button, std::uint32_t State) {
      auto& C = *static_cast<TWaylandContext*>(Data);
      TMouseButton B;
      switch (Button) {
        case BTN_LEFT: B = TMouseButton::Left; break;
        case BTN_MIDDLE: B = TMouseButton::Middle; break;
        case BTN_RIGHT: B = TMouseButton::Right; break;
        // Other buttons, such as the side ones, produce no event at all.
        default: return;
      }
      PostMouse(C, State == WL_POINTER_BUTTON_STATE_PRESSED ? TKind::MouseDown : TKind::MouseUp, B);
    },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},  // axis
    [](void*, wl_pointer*) {},                                            // frame
    [](void*, wl_pointer*, std::uint32_t) {},                             // axis_source
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},              // axis_stop
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},               // axis_discrete
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},               // axis_value120
};

// KeyboardWindow must not be null here; the key listener checks it before calling. XKB keycodes
// are the evdev codes plus 8, so the space bar, evdev 57, is looked up as 65. Without a usable
// keymap so far, the key is posted as Other instead of being lost.
void PostKey(TWaylandContext& C, TKind Kind, std::uint32_t Code) {
  TWindowEvent E = Event(Kind);
  E.Key = C.KeyState ? KeyFromWaylandSym(xkb_state_key_get_one_sym(C.KeyState, Code + 8)) : TKey::Other;
  C.Post(*C.KeyboardWindow, E);
}

const wl_keyboard_listener KeyboardListener = {
    // keymap
    [](void* Data, wl_keyboard*, std::uint32_t Format, std::int32_t Fd, std::uint32_t Size) {
      auto& C = *static_cast<TWaylandContext*>(Data);
      if (Format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && Size > 0) {
        void* Text = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
        if (Text != MAP_FAILED) {
          // The compiled keymap does not refer to the text, so the mapping can go right
          // afterwards.
          xkb_keymap* Keymap = xkb_keymap_new_from_string(C.Xkb, static_cast<const char*>(Text),
                                                          XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
          munmap(Text, Size);
          // Compiling a keymap frees most of what it allocated: give those pages back.
          malloc_trim(0);
          if (Keymap) {
            // The old state and keymap are replaced only once the new keymap has compiled; a text
            // that fails to compile leaves the keyboard working with the previous one.
            if (C.KeyState) xkb_state_unref(C.KeyState);
            if (C.Keymap) xkb_keymap_unref(C.Keymap);
            C.Keymap = Keymap;
            C.KeyState = xkb_state_new(Keymap);
          }
        }
      }
      // The descriptor belongs to the receiver of the event, so it is closed on every path, also
      // for an unknown format or a failed mapping; otherwise each keymap sent would leak one.
      close(Fd);
    },
    // enter: the keys held now were pressed before the focus came
    [](void* Data, wl_keyboard*, std::uint32_t, wl_surface* Surface, wl_array* Keys) {
      auto& C = *static_cast<TWaylandContext*>(Data);
      // The event lists the complete set of held keys, so what was noted before is discarded
      // first.
      C.KeysHeld.reset();
      const auto* Key = static_cast<const std::uint32_t*>(Keys->data);
      // The array's size is in bytes: 8 bytes hold two codes. Codes from WaylandKeyCodes up are
      // skipped, because set would throw for them.
      for (std::size_t I = 0; I < Keys->size / sizeof *Key; ++I)
        if (Key[I] < WaylandKeyCodes) C.KeysHeld.set(Key[I]);
      C.KeyboardWindow = C.WindowOf(Surface);
      if (C.KeyboardWindow) C.Post(*C.KeyboardWindow, Event(TKind::FocusGained));
    },
    // leave
    [](void* Data, wl_keyboard*, std::uint32_t, wl_surface*) {
      auto& C = *static_cast<TWaylandContext*>(Data);
      if (!C.KeyboardWindow) return;
      C.KeyboardWindow->Keys().FocusLost();
      C.Post(*C.KeyboardWindow, Event(TKind::FocusLost));
      C.KeyboardWindow = nullptr;
    },
    // key
    [](void* Data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t Code, std::uint32_t State) {
      auto& C = *static_cast<TWaylandContext*>(Data);
      // Checked before the window's key record is touched, and PostKey relies on it.
      if (!C.KeyboardWindow) return;
      if (State == WL_KEYBOARD_KEY_STATE_PRESSED) {
        // The window's own key record decides: a press or release it answers with false is not
        // posted.
        if (C.KeyboardWindow->Keys().Press(Code)) PostKey(C, TKind::KeyDown, Code);
      } else if (C.KeyboardWindow->Keys().Release(Code)) {
        PostKey(C, TKind::KeyUp, Code);
      }
    },
    // modifiers
    [](void* Data, wl_keyboard*, std::uint32_t, std::uint32_t Depressed, std::uint32_t Latched,
       std::uint32_t Locked, std::uint32_t Group) {
      auto& C = *static_cast<TWaylandContext*>(Data);
      // The compositor sends one effective layout, which goes in as the locked one with the other
      // two layout arguments at 0. This state is what makes Tab with Shift come out as
      // ISO_Left_Tab in PostKey.
      if (C.KeyState) xkb_state_update_mask(C.KeyState, Depressed, Latched, Locked, 0, 0, Group);
    },
    [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},  // repeat_info: the controls take no repeats
};

// Each event carries the seat's whole set of capabilities, not a change, so it is compared with
// the devices already held; a repeated set does nothing. The release requests of pointer and
// keyboard came with the same seat version, so one check serves both; on an older seat the object
// is only destroyed on this side.
void Capabilities(void* Data, wl_seat* Seat, std::uint32_t Caps) {
  auto& C = *static_cast<TWaylandContext*>(Data);
  const bool Release = wl_seat_get_version(Seat) >= WL_POINTER_RELEASE_SINCE_VERSION;
  if ((Caps & WL_SEAT_CAPABILITY_POINTER) && !C.Pointer) {
    C.Pointer = wl_seat_get_pointer(Seat);
    wl_pointer_add_listener(C.Pointer, &PointerListener, &C);
  } else if (!(Caps & WL_SEAT_CAPABILITY_POINTER) && C.Pointer) {
    if (C.PointerWindow) C.Post(*C.PointerWindow, Event(TKind::MouseLeave));
    C.PointerWindow = nullptr;
    Release ? wl_pointer_release(C.Pointer) : wl_pointer_destroy(C.Pointer);
    C.Pointer = nullptr;
  }
  if ((Caps & WL_SEAT_CAPABILITY_KEYBOARD) && !C.Keyboard) {
    C.Keyboard = wl_seat_get_keyboard(Seat);
    wl_keyboard_add_listener(C.Keyboard, &KeyboardListener, &C);
  } else if (!(Caps & WL_SEAT_CAPABILITY_KEYBOARD) && C.Keyboard) {
    // No leave event can be counted on once the device is given up, so the focus loss is posted
    // here, before KeyboardWindow is cleared.
    if (C.KeyboardWindow) {
      C.KeyboardWindow->Keys().FocusLost();
      C.Post(*C.KeyboardWindow, Event(TKind::FocusLost));
    }
    C.KeyboardWindow = nullptr;
    C.KeysHeld.reset();
    Release ? wl_keyboard_release(C.Keyboard) : wl_keyboard_destroy(C.Keyboard);
    C.Keyboard = nullptr;
  }
}

const wl_seat_listener SeatListener = {Capabilities, [](void*, wl_seat*, const char*) {}};

}  // namespace

// Must run before events are dispatched again after the bind: the seat announces its capabilities
// at once, and libwayland drops events of an object that has no listener.
void FollowWaylandSeat(TWaylandContext& C) { wl_seat_add_listener(C.Seat, &SeatListener, &C); }

// Keypad keys count as their main counterparts. With Num Lock on, the keypad's 4 gives a digit's
// keysym instead of KP_Left and so becomes Other.
TKey KeyFromWaylandSym(xkb_keysym_t Sym) {
  switch (Sym) {
    case XKB_KEY_space:
    case XKB_KEY_KP_Space:
      return TKey::Space;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
      return TKey::Return;
    case XKB_KEY_Escape:
      return TKey::Escape;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
    case XKB_KEY_KP_Tab:
      return TKey::Tab;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
      return TKey::Left;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
      return TKey::Right;
    default:
      return TKey::Other;
  }
}
