#pragma once
// Xlib defines Expose, FocusIn and FocusOut as macros, so after it is included
// these event kinds can only be named through the aliases here. Include this
// header before any Xlib header.

#include "toolkit/widgetset/WidgetSet.h"

inline constexpr TWindowEvent::TKind KindExpose = TWindowEvent::TKind::Expose;
inline constexpr TWindowEvent::TKind KindFocusIn = TWindowEvent::TKind::FocusIn;
inline constexpr TWindowEvent::TKind KindFocusOut = TWindowEvent::TKind::FocusOut;
