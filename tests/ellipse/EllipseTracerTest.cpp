// The row-pair tracer against a plain step-by-step tracer written from the rule:
// windows anywhere (fast-forward, jumps along long runs), 64-bit and 128-bit
// error terms, and boxes of int32-extreme size where no plain trace can run.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <tuple>
#include <vector>

#include "toolkit/graphics/EllipseRaster.h"

namespace {

// The rule, one step at a time: both steps decided on one doubled error, no
// tip loop; each row pair reported as its entry and exit columns.
std::vector<TEllipseRowPair> PlainTrace(std::int64_t W, std::int64_t H) {
  const std::int64_t A = W - 1, B = H - 1, B1 = B & 1, Middle = (B + 1) / 2;
  TWideInt Dx = TWideInt(4) * (1 - A) * B * B, Dy = TWideInt(4) * (B1 + 1) * A * A;
  TWideInt Err = Dx + Dy + TWideInt(B1) * A * A;
  const TWideInt StepY = TWideInt(8) * A * A, StepX = TWideInt(8) * B * B;
  std::int64_t X = 0, Y = 0, Entry = 0;
  std::vector<TEllipseRowPair> Pairs;
  const auto Emit = [&](std::int64_t Exit) {
    Pairs.push_back({Middle + Y, Middle - B1 - Y, Entry, Exit});
  };
  for (;;) {
    const TWideInt E2 = 2 * Err;
    const bool StepsY = E2 <= Dy, StepsX = E2 >= Dx;
    if (!StepsY && !StepsX) {
      Emit(X);
      break;
    }
    if (StepsY) {
      Emit(X);
      ++Y;
      Err += Dy += StepY;
    }
    if (StepsX) {
      ++X;
      Err += Dx += StepX;
    }
    if (2 * X > A) {
      if (!StepsY) Emit(X - 1);
      break;
    }
    if (StepsY) Entry = X;
  }
  return Pairs;
}

// The step rules at column X, row pair Y from the error written as the sum of
// all increments so far (exact modulo 2^128, and the true value is small near
// the outline).
struct TStepRules {
  std::int64_t A, B, B1;
  TWideInt Err(std::int64_t X, std::int64_t Y) const {
    const TWideUInt A2 = TWideUInt(A) * TWideUInt(A), B2 = TWideUInt(B) * TWideUInt(B);
    const TWideUInt Dx0 = 4 * B2 * TWideUInt(1 - A), Dy0 = 4 * TWideUInt(B1 + 1) * A2;
    const TWideUInt Sum = Dx0 + Dy0 + TWideUInt(B1) * A2 + TWideUInt(Y) * Dy0 +
                          4 * A2 * TWideUInt(Y) * TWideUInt(Y + 1) + TWideUInt(X) * Dx0 +
                          4 * B2 * TWideUInt(X) * TWideUInt(X + 1);
    return TWideInt(Sum);
  }
  bool StepsY(std::int64_t X, std::int64_t Y) const {
    return 2 * Err(X, Y) <= TWideInt(4) * A * A * (2 * Y + B1 + 1);
  }
  bool StepsX(std::int64_t X, std::int64_t Y) const {
    return 2 * Err(X, Y) >= TWideInt(4) * B * B * (2 * X + 1 - A);
  }
};

template <class TInt>
std::vector<TEllipseRowPair> Traced(std::int64_t W, std::int64_t H, std::int64_t First,
                                    std::int64_t Last) {
  TEllipseTracer<TInt> T(W, H, First, Last);
  std::vector<TEllipseRowPair> Pairs;
  TEllipseRowPair P;
  while (T.Next(P)) Pairs.push_back(P);
  return Pairs;
}

std::vector<TEllipseRowPair> InWindow(const std::vector<TEllipseRowPair>& All, std::int64_t First,
                                      std::int64_t Last) {
  std::vector<TEllipseRowPair> Kept;
  for (const TEllipseRowPair& P : All)
    if ((P.Lower >= First && P.Lower < Last) || (P.Upper >= First && P.Upper < Last))
      Kept.push_back(P);
  return Kept;
}

std::string Describe(std::int64_t W, std::int64_t H, std::int64_t First, std::int64_t Last,
                     const std::vector<TEllipseRowPair>& Want,
                     const std::vector<TEllipseRowPair>& Got) {
  std::ostringstream S;
  S << W << "x" << H << " rows " << First << ".." << Last - 1 << ": " << Want.size()
    << " pairs expected, " << Got.size() << " traced";
  for (std::size_t K = 0; K < std::min(Want.size(), Got.size()); ++K)
    if (!(Want[K] == Got[K])) {
      S << "; pair " << K << " (rows " << Want[K].Lower << "/" << Want[K].Upper
        << ") expected outer " << Want[K].Outer << " inner " << Want[K].Inner << ", got rows "
        << Got[K].Lower << "/" << Got[K].Upper << " outer " << Got[K].Outer << " inner "
        << Got[K].Inner;
      break;
    }
  return S.str();
}

// Windows of 1, 3 and 40 rows at the box's edges, middle and quarters, plus
// random ones, and the whole box.
std::vector<std::pair<std::int64_t, std::int64_t>> Windows(std::int64_t H, std::mt19937_64& Rng) {
  std::vector<std::int64_t> Starts = {0,     1,         H / 8,     H / 4, H / 3, H / 2 - 1,
                                      H / 2, H / 2 + 1, 3 * H / 4, H - 41, H - 3, H - 1};
  for (int K = 0; K < 12; ++K) Starts.push_back(std::int64_t(Rng() % std::uint64_t(H)));
  std::vector<std::pair<std::int64_t, std::int64_t>> W = {{0, H}, {-5, H + 5}};
  for (std::int64_t S : Starts)
    for (std::int64_t Length : {1, 3, 40}) W.push_back({S, S + Length});
  return W;
}

template <class TInt>
void CompareWithPlainTrace(std::int64_t W, std::int64_t H, std::mt19937_64& Rng) {
  const std::vector<TEllipseRowPair> All = PlainTrace(W, H);
  for (const auto& [First, Last] : Windows(H, Rng)) {
    const auto Want = InWindow(All, First, Last);
    const auto Got = Traced<TInt>(W, H, First, Last);
    ASSERT_TRUE(Want == Got) << (sizeof(TInt) == 8 ? "64-bit " : "128-bit ")
                             << Describe(W, H, First, Last, Want, Got);
  }
}

TEST(EllipseTracer, MatchesThePlainTraceInAnyWindow) {
  std::mt19937_64 Rng(7);
  const std::vector<std::pair<std::int64_t, std::int64_t>> Sizes = {
      {3, 3},      {5, 7},      {3, 5000},   {4, 5000},    {5000, 3},    {5000, 4},
      {7, 100000}, {100000, 7}, {2001, 2000}, {1000, 37},  {37, 1000},   {12345, 6789},
      {80, 40},    {110, 45},   {600, 601},  {65536, 65536}, {65536, 5}, {9, 65536}};
  for (const auto& [W, H] : Sizes) {
    if (EllipseFitsInt64(W, H)) CompareWithPlainTrace<std::int64_t>(W, H, Rng);
    CompareWithPlainTrace<TWideInt>(W, H, Rng);
  }
  for (int K = 0; K < 300; ++K) {
    const std::int64_t W = 3 + std::int64_t(Rng() % 3000), H = 3 + std::int64_t(Rng() % 3000);
    CompareWithPlainTrace<std::int64_t>(W, H, Rng);
  }
}

TEST(EllipseTracer, BoxesBeyond64BitErrorTermsMatchThePlainTrace) {
  std::mt19937_64 Rng(11);
  for (const auto& [W, H] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {65537, 40000}, {300001, 200003}, {3, 1000001}, {1500000, 11}, {700001, 700000}})
    CompareWithPlainTrace<TWideInt>(W, H, Rng);
}

// Too large for a plain trace: a window reached directly must see the same
// pairs as the same rows reached from a window starting further in.
TEST(EllipseTracer, ExtremeBoxesTraceTheSamePathFromAnySeed) {
  constexpr std::int64_t Big = (std::int64_t(1) << 32) - 1;
  std::mt19937_64 Rng(3);
  for (const auto& [W, H] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {Big, Big}, {3, Big}, {Big, 3}, {Big, 1000}, {1000, Big}, {Big, Big / 2}}) {
    std::vector<std::int64_t> Starts = {0, H / 2, H / 2 + 7, H - 1, H - 30, 5, H / 4};
    for (int K = 0; K < 20; ++K) Starts.push_back(std::int64_t(Rng() % std::uint64_t(H)));
    for (std::int64_t S : Starts) {
      const auto Got = Traced<TWideInt>(W, H, S, S + 50);
      const std::int64_t Middle = H / 2;
      // Start 700 rows nearer the middle, so the seed and the runs differ.
      const std::int64_t From = S >= Middle ? std::max(Middle, S - 700) : S;
      const std::int64_t To = S >= Middle ? S + 50 : std::max(S + 50, std::min(Middle, S + 750));
      const auto Wider = InWindow(Traced<TWideInt>(W, H, From, To), S, S + 50);
      ASSERT_TRUE(Wider == Got) << Describe(W, H, S, S + 50, Wider, Got);
      // Each pair ends with a y-step after x-steps only, and the next one
      // starts where that step leads.
      const TStepRules Rules{W - 1, H - 1, (H - 1) & 1};
      for (std::size_t K = 0; K < Got.size(); ++K) {
        const TEllipseRowPair& P = Got[K];
        const std::int64_t Y = P.Lower - H / 2;
        const std::string Where = std::to_string(W) + "x" + std::to_string(H) + " row pair " +
                                  std::to_string(Y) + " from window " + std::to_string(S);
        ASSERT_TRUE(P.Outer >= 0 && P.Outer <= P.Inner && 2 * P.Inner <= W - 1) << Where;
        ASSERT_TRUE(P.Upper >= 0 && P.Lower < H) << Where;
        if (K + 1 == Got.size() && 2 * (P.Inner + 1) > W - 1) break;  // the outline's end
        ASSERT_TRUE(Rules.StepsY(P.Inner, Y)) << Where;
        if (P.Inner > P.Outer) {
          ASSERT_TRUE(!Rules.StepsY(P.Inner - 1, Y) && Rules.StepsX(P.Inner - 1, Y)) << Where;
        }
        if (K + 1 < Got.size()) {
          ASSERT_EQ(Got[K + 1].Outer, P.Inner + (Rules.StepsX(P.Inner, Y) ? 1 : 0)) << Where;
        }
      }
    }
  }
}

// Schoolbook product in 32-bit limbs, least significant first.
std::vector<std::uint64_t> Product(std::uint64_t A, TWideUInt U) {
  std::vector<std::uint64_t> X = {A & 0xFFFFFFFF, A >> 32}, Y(4), R(6, 0);
  for (int K = 0; K < 4; ++K) Y[K] = std::uint64_t(U >> (32 * K)) & 0xFFFFFFFF;
  for (int I = 0; I < 2; ++I) {
    std::uint64_t Carry = 0;
    for (int J = 0; J < 4; ++J) {
      const std::uint64_t T = X[I] * Y[J] + R[I + J] + Carry;  // < 2^64
      R[I + J] = T & 0xFFFFFFFF;
      Carry = T >> 32;
    }
    R[I + 4] += Carry;
  }
  return std::vector<std::uint64_t>(R.rbegin(), R.rend());  // most significant first
}

TEST(EllipseTracer, WideProductComparisonIsExact) {
  const TWideUInt Top = ~TWideUInt(0);
  const std::uint64_t Max64 = ~std::uint64_t(0);
  std::vector<std::tuple<std::uint64_t, TWideUInt, std::uint64_t, TWideUInt>> Cases = {
      {0, 0, 0, 0},          {1, 0, 0, 1},
      {Max64, Top, Max64, Top}, {Max64, Top, Max64, Top - 1},
      {6, 10, 15, 4},        {Max64, TWideUInt(1) << 64, 1, TWideUInt(Max64) << 64},
      {2, TWideUInt(1) << 127, 1, Top},  // 2^128 against 2^128 - 1
      {3, TWideUInt(1) << 126, Max64, TWideUInt(1) << 64},
  };
  std::mt19937_64 Rng(5);
  for (int K = 0; K < 20000; ++K) {
    const auto Wide = [&] {
      const int Bits = int(Rng() % 129);
      const TWideUInt V = (TWideUInt(Rng()) << 64) | Rng();
      return Bits == 128 ? V : V & ((TWideUInt(1) << Bits) - 1);
    };
    const std::uint64_t A = Rng() >> (Rng() % 64), B = Rng() >> (Rng() % 64);
    const TWideUInt U = Wide();
    Cases.push_back({A, U, B, Wide()});
    // Equal or nearly equal products of different factors: A*(B*N) and B*(A*N + D).
    const std::uint64_t N = Rng() >> (Rng() % 64);
    for (const int D : {-1, 0, 1})
      Cases.push_back({A, TWideUInt(B) * N, B, TWideUInt(A) * N + TWideUInt(D)});
  }
  for (const auto& [A, U, B, V] : Cases) {
    const bool Want = Product(A, U) <= Product(B, V);
    ASSERT_EQ(WideProductNotAbove(A, U, B, V), Want)
        << A << " * (" << std::uint64_t(U >> 64) << ":" << std::uint64_t(U) << ") vs " << B
        << " * (" << std::uint64_t(V >> 64) << ":" << std::uint64_t(V) << ")";
  }
}

}  // namespace
