#pragma once
// The bytes of one PNG row, as both PNG backends write them.

#include <cstdint>

// Writes Width pixels of 0xAARRGGBB as 8-bit R, G, B and, when Alpha, A bytes
// to Out (Width * 3 or Width * 4 bytes); returns the end of what it wrote.
unsigned char* PackPngRow(const std::uint32_t* Pixels, std::int32_t Width, bool Alpha, unsigned char* Out);
