#pragma once
// Exact integer arithmetic beyond 64 bits for the rasterisers: products of
// extents and coordinates that any int32 corners can produce.

#include <cstdint>

using TWideInt = __int128;
using TWideUInt = unsigned __int128;

// A / B rounded down and up; B > 0.
constexpr TWideInt FloorDiv(TWideInt A, TWideInt B) {
  const TWideInt Q = A / B;
  return A % B != 0 && A < 0 ? Q - 1 : Q;
}
constexpr TWideInt CeilDiv(TWideInt A, TWideInt B) {
  const TWideInt Q = A / B;
  return A % B != 0 && A > 0 ? Q + 1 : Q;
}

// A * U <= B * V, exactly, though the products may need 192 bits.
bool WideProductNotAbove(std::uint64_t A, TWideUInt U, std::uint64_t B, TWideUInt V);
