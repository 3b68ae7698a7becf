#pragma once
// What a PNG backend (libpng, stb) provides to PngFile.cpp, and what the
// backends share.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The pixels 0xAARRGGBB of row Y.
using TPngRowAt = std::function<const std::uint32_t*(std::int32_t Y)>;

// The PNG file of Width x Height pixels as 8-bit RGBA, or RGB without Alpha;
// the backend's own. Throws Exception naming Path on failure.
std::vector<unsigned char> EncodePng(const std::string& Path, std::int32_t Width, std::int32_t Height,
                                     bool Alpha, const TPngRowAt& RowAt);

// Writes Width pixels of 0xAARRGGBB as 8-bit R, G, B and, when Alpha, A bytes
// to Out (Width * 3 or Width * 4 bytes); returns the end of what it wrote.
unsigned char* PackPngRow(const std::uint32_t* Pixels, std::int32_t Width, bool Alpha, unsigned char* Out);

// Throws the Exception "cannot WHAT PNG file PATH", followed by the reason
// that errno Error gives when it is not 0.
[[noreturn]] void FailPng(const std::string& Path, const char* What, int Error = 0);
