#pragma once
// The font source of a Linux desktop: fontconfig matches a font name to a file.
// The widget sets of this platform take their fonts from it.

#include "toolkit/graphics/FontSource.h"

// The one fontconfig source of the process.
TFontSource& FontconfigFontSource();
