// The 192-bit comparison of two wide products.
#include "WideInt.h"

namespace {

// A * U as a 192-bit number: High * 2^128 + Low.
struct TProduct192 {
  std::uint64_t High;
  TWideUInt Low;
};

TProduct192 Multiply(std::uint64_t A, TWideUInt U) {
  const TWideUInt L = TWideUInt(A) * std::uint64_t(U);
  const TWideUInt H = TWideUInt(A) * std::uint64_t(U >> 64);
  const TWideUInt Low = L + (H << 64);
  return {std::uint64_t(H >> 64) + (Low < L ? 1u : 0u), Low};
}

}  // namespace

bool WideProductNotAbove(std::uint64_t A, TWideUInt U, std::uint64_t B, TWideUInt V) {
  const TProduct192 X = Multiply(A, U), Y = Multiply(B, V);
  return X.High != Y.High ? X.High < Y.High : X.Low <= Y.Low;
}
