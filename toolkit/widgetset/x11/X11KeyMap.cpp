/*
 * Folds related key symbols into one key with a plain switch that keeps no state; a symbol not
 * listed, 0 included, comes out as Other.
 */
#include "X11KeyMap.h"

#include <X11/keysym.h>

TKey KeyFromKeySym(KeySym Sym) {
  switch (Sym) {
    case XK_space:
    case XK_KP_Space:
      return TKey::Space;
    case XK_Return:
    case XK_KP_Enter:
      return TKey::Return;
    case XK_Escape:
      return TKey::Escape;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab:
      return TKey::Tab;
    case XK_Left:
    case XK_KP_Left:
      return TKey::Left;
    case XK_Right:
    case XK_KP_Right:
      return TKey::Right;
    default:
      return TKey::Other;
  }
}
