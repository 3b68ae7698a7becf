/*
 * Packs pixel words into PNG byte order by shifting: 0xFF112233 becomes bytes 11 22 33, then FF
 * when Alpha is set.
 */
#include "PngRow.h"

unsigned char* PackPngRow(const std::uint32_t* Pixels, std::int32_t Width, bool Alpha, unsigned char* Out) {
  for (std::int32_t X = 0; X < Width; ++X) {
    const std::uint32_t P = Pixels[X];
    *Out++ = static_cast<unsigned char>(P >> 16);
    *Out++ = static_cast<unsigned char>(P >> 8);
    *Out++ = static_cast<unsigned char>(P);
    if (Alpha) *Out++ = static_cast<unsigned char>(P >> 24);
  }
  return Out;
}
