#pragma once
// Where a font lives: the file and face index the system's font configuration
// (fontconfig) picks for a name at a pixel size.

#include <cstdint>
#include <string>

// Looks Name up for PixelSize pixels on a 96 dpi screen; false when fontconfig
// cannot be loaded or matches nothing. Throws EOutOfResources, naming the
// cause, where the process has too few descriptors left for it, and
// std::bad_alloc where memory runs out. fontconfig is loaded for each lookup
// and unloaded after it, with its configuration, caches and XML parser, so
// that none of them stays in memory once the file is known; nothing is
// written (no font cache either). What fontconfig writes to stderr meanwhile
// is passed on only when a file is found: a failure is for the caller to
// report, in one line.
bool FindFontFile(const std::string& Name, std::int32_t PixelSize, std::string& File, int& Index);
