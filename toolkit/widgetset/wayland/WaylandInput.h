#pragma once
// The seat's pointer and keyboard as contract events, queued for the window
// they concern; devices are followed as the seat's capabilities come and go.

#include "WaylandContext.h"

// Listens to the seat bound in Context.Seat.
void FollowWaylandSeat(TWaylandContext& Context);
// The key a keysym stands for (the same symbols as X11's).
TKey KeyFromWaylandSym(xkb_keysym_t Sym);
