// A long run of the program's main window on the headless widget set: ticks
// with presses in between at uneven gaps (some long enough for the cloud to
// wrap round). Exactly one store throughout, no allocation in any tick, the
// heap no larger at the end than after the first press, and the band exactly
// right at the end.
//   SKY_SOAK_TICKS (default 100000) and SKY_SOAK_PRESSES (default 1000) set the size.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/scene/SceneFixture.h"
#include "tests/support/AllocationCounter.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

std::int64_t EnvCount(const char* Name, std::int64_t Default) {
  const char* V = std::getenv(Name);
  return V && *V ? std::max<std::int64_t>(1, std::atoll(V)) : Default;
}

// Bytes in use from the allocator, in the heap and in blocks mapped on their
// own; 0 where the allocator does not tell (sanitizer builds).
std::size_t HeapInUse() {
  const struct mallinfo2 M = mallinfo2();
  return M.uordblks + M.hblkhd;
}

// The tick numbers (from 0) before which a press comes: spread at random over
// the run, the last one followed by 1500 ticks so that the end checks a wrap.
std::vector<std::int64_t> PressPoints(std::int64_t Ticks, std::int64_t Presses) {
  std::vector<std::int64_t> Points;
  std::uint64_t State = 88172645463325252ull;
  const std::int64_t Span = std::max<std::int64_t>(1, Ticks - 1500);
  for (std::int64_t I = 0; I < Presses; ++I) {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    Points.push_back(I == 0 ? 0 : std::int64_t(State % std::uint64_t(Span)));
  }
  std::sort(Points.begin(), Points.end());
  return Points;
}

class THeadlessSoakTest : public TSceneTest {};

TEST_F(THeadlessSoakTest, TicksAndPressesInterleavedKeepOneStoreConstantMemoryAndAnExactBand) {
  const std::int64_t Ticks = EnvCount("SKY_SOAK_TICKS", 100000);
  const std::int64_t Presses = EnvCount("SKY_SOAK_PRESSES", 1000);
  const std::vector<std::int64_t> Points = PressPoints(Ticks, Presses);
  const std::int32_t Width = Form1->PaintBox1->Width();

  std::int64_t Tick = 0;
  std::int32_t ModelX = 0;  // where the next tick draws
  std::int32_t LastDrawnX = 0;
  std::size_t HeapAfterFirstPress = 0;
  std::int64_t TickAllocations = 0;
  TPicture Scene;
  for (std::size_t P = 0; P <= Points.size(); ++P) {
    const std::int64_t Until = P < Points.size() ? Points[P] : Ticks;
    const std::size_t BeforeTicks = AllocationCount();
    for (; Tick < Until; ++Tick) {
      Driver.Advance(std::chrono::milliseconds(TickInterval));
      LastDrawnX = ModelX;
      if (++ModelX > Width) ModelX = CloudRestartX;
    }
    // The first press arms the timer, which allocates once; after that ticks allocate nothing.
    if (P > 0) TickAllocations += std::int64_t(AllocationCount() - BeforeTicks);
    if (P == Points.size()) break;

    Press();
    ModelX = 0;
    if (P == 0) HeapAfterFirstPress = HeapInUse();
    ASSERT_NE(Form1->BackgroundStore, nullptr) << "after press " << P;
    if (P + 1 == Points.size()) Scene = Keep(PaintBoxScreen());
  }
  std::printf("%lld ticks, %lld presses: %lld allocations in ticks, heap %zu bytes after the first press and %zu at the end\n",
              static_cast<long long>(Ticks), static_cast<long long>(Presses), static_cast<long long>(TickAllocations),
              HeapAfterFirstPress, HeapInUse() - Scene.Pixels.capacity() * sizeof(TPixel));
  EXPECT_EQ(TickAllocations, 0) << "allocations in " << Ticks << " ticks";
  EXPECT_NE(Form1->BackgroundStore, nullptr);
  EXPECT_EQ(Form1->CloudX, ModelX);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  EXPECT_EQ(Form1->Timer1->Interval(), TickInterval);
  // A few kilobytes of slack for the input queue's blocks; a leaked store would be 233 kB a press.
  if (HeapAfterFirstPress > 0) {
    const std::size_t Kept = Scene.Pixels.capacity() * sizeof(TPixel);
    EXPECT_LE(HeapInUse() - Kept, HeapAfterFirstPress + 16 * 1024) << "the heap grew during the run";
  }

  // The scene as the last press painted it, with the cloud of the last tick on it.
  EXPECT_TRUE(ShowsSceneWithCloudAt(Scene, LastDrawnX)) << "cloud last drawn at " << LastDrawnX;
}

}  // namespace
