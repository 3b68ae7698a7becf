#pragma once
// What one X event addressed to a window means for the controls, decided from
// the event, the keys held and what the caller read off the queue beforehand,
// without the server: a pure translation, tested with events made in memory.

#include <X11/Xlib.h>

#include <bitset>

#include "X11Context.h"
#include "toolkit/widgetset/WidgetSet.h"

// What the queue and the connection tell about the event; the window looks
// each up only for the event types that need it.
struct TX11QueueFacts {
  bool LaterMotionQueued = false;  // MotionNotify: the next queued event moves the pointer in the window again
  bool AutoRepeatRelease = false;  // KeyRelease: one half of a repeat without detectable auto-repeat
  KeySym Sym = 0;                  // KeyPress, KeyRelease: the key's symbol
};

// The keys held by the connection (a press of a held key is a repeat, in
// whichever window) and the ones pressed in this window and not released.
struct TX11Keys {
  std::bitset<256>& Held;
  std::bitset<256>& Down;
};

struct TX11Translation {
  enum class TAction {
    Ignore,       // nothing for the controls
    Deliver,      // Event goes to the sink
    Resize,       // the client area is Event.Width x Event.Height: the window fits its framebuffer to the last
                  // of a run once the queue is empty, then delivers
    ReplyToPing,  // the window manager asks whether the program still answers
    Destroyed,    // another client destroyed the window: Event (Destroyed) goes to the sink
  };
  TAction Action = TAction::Ignore;
  TWindowEvent Event;
};

// Updates Keys as the event says.
TX11Translation TranslateX11Event(const XEvent& E, Window Win, const TX11Atoms& Atoms, TX11Keys Keys,
                                  const TX11QueueFacts& Facts);
