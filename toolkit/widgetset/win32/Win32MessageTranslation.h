#pragma once
// What one message to a window means for the controls and what the window does
// on the platform for it, decided from the message, the facts the window read
// for it and the input seen so far, without calling the platform: a pure
// translation, tested with messages made in memory.

#include <windows.h>

#include <bitset>
#include <vector>

#include "toolkit/widgetset/WidgetSet.h"

// The window's timer that runs the due timers while the platform's own loop
// moves or sizes the window.
inline constexpr UINT_PTR ModalLoopTimer = 1;

// Assistive technology's request to act, posted to the window by its
// accessible objects: WPARAM the object's AccessibleId, LPARAM the action's
// index, or AccessibleFocusRequest to move the focus there.
inline constexpr UINT AccessibleRequestMessage = WM_APP + 1;
inline constexpr LPARAM AccessibleFocusRequest = -1;
// A call of assistive technology's on another thread of the process, sent to
// be answered on the window's (Win32Accessibility.h).
inline constexpr UINT AccessibleCallMessage = WM_APP + 2;

// The least framebuffer of a window (FramebufferSize.h): a DIB section has a pixel at least.
inline constexpr TSize SmallestFramebuffer{1, 1};

// What the window reads from the platform before the translation.
struct TWin32Facts {
  TSize Framebuffer;       // the framebuffer's size now
  TSize Client;            // WM_SIZE: the client area's own size (GetClientRect), never the message's words
  TSize Screen;            // WM_SIZE: the virtual screen's
  bool Minimised = false;  // WM_SIZE: the window is an icon
  std::vector<TRect> UpdateAreas;  // WM_PAINT: the rectangles of the area the platform asks to be painted
};

// Input as the window has seen it.
struct TWin32Input {
  std::bitset<256> KeysHeld, KeysDown;  // by virtual-key code (KeyRule.h)
  bool LeaveWanted = false;             // the controls want to hear of the pointer's leave
  bool TrackingLeave = false;           // the platform reports the pointer's leave
};

struct TWin32Translation {
  enum class TStep {  // done on the platform before Event is delivered
    None,
    Default,          // DefWindowProcW answers the message
    Validate,         // BeginPaint and EndPaint: the update area is painted
    Reallocate,       // the framebuffer becomes Event.Width x Event.Height
    Capture,          // the release comes to this window wherever it happens
    ReleaseCapture,
    TrackLeave,       // asks for the pointer's leave; TrackingLeave says whether it was granted
                      // (the platform may poll the pointer meanwhile: only while LeaveWanted)
    StartModalTimer,  // ModalLoopTimer on, as the platform's own loop begins
    StopModalTimer,
    RunDueTimers,
    AnswerObject,     // WM_GETOBJECT: the window's accessible objects answer, else DefWindowProcW
    RequestArrived,   // one request to act was taken from the queue (it is delivered)
    RunCall,          // AccessibleCallMessage: the accessible objects run the call
  };
  TStep Step = TStep::None;
  bool Deliver = false;  // Event goes to the sink
  TWindowEvent Event;
  std::vector<TRect> Exposed;  // an Exposed event for each goes to the sink
  LRESULT Result = 0;    // the answer, unless Step is Default
};

// Updates Input as the message says.
TWin32Translation TranslateWin32Message(UINT Msg, WPARAM W, LPARAM L, const TWin32Facts& Facts, TWin32Input& Input);
