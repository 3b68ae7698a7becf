// Raster cost of one animation tick, measured against a plain memcpy of the band.
//   bench_raster [--benchmark_repetitions=N ...]
// Prints the usual table, then the ratios of the band restore and the whole tick
// to the memcpy baseline (goals: at most 1.2 and 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "toolkit/graphics/Bitmap.h"

namespace {

constexpr std::int32_t AreaWidth = 597, AreaHeight = 400, StoreHeight = 100;
const TRect Band{0, 40, AreaWidth, 140};  // the band at CloudY 50
constexpr std::size_t BandBytes = std::size_t(AreaWidth) * StoreHeight * sizeof(TPixel);

// The drawing area and the background store as the start command leaves them.
struct TScene {
  TBitmap View, Store;
  TScene() {
    View.SetSize(AreaWidth, AreaHeight);
    Store.SetSize(AreaWidth, StoreHeight);
    TCanvas& C = View.Canvas();
    C.Brush.Color = clBlue;
    C.Rectangle(0, 0, AreaWidth, AreaHeight);
    Store.Canvas().CopyRect(Band, &C, Band);
  }
};

void DrawCloud(TCanvas& C, std::int32_t X, std::int32_t Y) {
  C.Pen.Style = psClear;
  C.Brush.Color = clWhite;
  C.Ellipse(X, Y, X + 80, Y + 40);
  C.Ellipse(X + 30, Y + 10, X + 120, Y + 50);
  C.Ellipse(X + 40, Y - 10, X + 150, Y + 35);
}

void MemcpyBaseline(benchmark::State& State) {
  std::vector<TPixel> From(BandBytes / sizeof(TPixel), 0x0000FF), To(From.size());
  for (auto _ : State) {
    std::memcpy(To.data(), From.data(), BandBytes);
    benchmark::DoNotOptimize(To.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(std::int64_t(State.iterations()) * std::int64_t(BandBytes));
}
BENCHMARK(MemcpyBaseline)->Unit(benchmark::kMicrosecond);

// Restores the band from Store and Other in turn, so each copy changes what
// the two differ in.
void RestoreInTurn(benchmark::State& State, TScene& S, TBitmap& Other) {
  bool Odd = false;
  for (auto _ : State) {
    S.View.Canvas().CopyRect(Band, &(Odd ? Other : S.Store).Canvas(), Band);
    Odd = !Odd;
    benchmark::ClobberMemory();
  }
}

// The tick's copy: the store holds 100 rows, so 60 of the band's rows are
// copied, and it changes the previous cloud's pixels (a second store with a
// cloud on it, in turn with the first).
void BandRestore(benchmark::State& State) {
  TScene S;
  TBitmap Other;
  Other.SetSize(AreaWidth, StoreHeight);
  Other.Canvas().CopyRect({0, 0, AreaWidth, StoreHeight}, &S.Store.Canvas(), {0, 0, AreaWidth, StoreHeight});
  DrawCloud(Other.Canvas(), 250, 50);
  RestoreInTurn(State, S, Other);
}
BENCHMARK(BandRestore)->Unit(benchmark::kMicrosecond);

// The copy's most expensive case: every pixel of the band differs each time.
void BandRestoreEveryPixel(benchmark::State& State) {
  TScene S;
  TBitmap Other;
  Other.SetSize(AreaWidth, StoreHeight);
  Other.Canvas().Brush.Color = clYellow;
  Other.Canvas().FillRect({0, 0, AreaWidth, StoreHeight});
  RestoreInTurn(State, S, Other);
}
BENCHMARK(BandRestoreEveryPixel)->Unit(benchmark::kMicrosecond);

// All 100 rows of the store onto the band: the same bytes as the baseline, and
// from the second time on nothing differs.
void FullBandCopy(benchmark::State& State) {
  TScene S;
  for (auto _ : State) {
    S.View.Canvas().CopyRect(Band, &S.Store.Canvas(), {0, 0, AreaWidth, StoreHeight});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FullBandCopy)->Unit(benchmark::kMicrosecond);

// The moving cloud alone, to tell the ellipses' share of a tick.
void CloudOnly(benchmark::State& State) {
  TScene S;
  for (auto _ : State) {
    DrawCloud(S.View.Canvas(), 250, 50);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CloudOnly)->Unit(benchmark::kMicrosecond);

// One tick's raster work: band restore and the moving cloud at x 250.
void TickRaster(benchmark::State& State) {
  TScene S;
  for (auto _ : State) {
    S.View.Canvas().CopyRect(Band, &S.Store.Canvas(), Band);
    DrawCloud(S.View.Canvas(), 250, 50);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(TickRaster)->Unit(benchmark::kMicrosecond);

// The program sleeps 30 ms between ticks, long enough for other work to take the
// caches, so the tick's raster work is also timed after evicting them: the
// floor's whole-band copy and the program's restore and cloud, each cold.
class TCacheEvictor {
 public:
  void Evict() {
    for (std::size_t I = 0; I < Junk.size(); I += 64 / sizeof(std::uint64_t)) Junk[I] += I;
    benchmark::DoNotOptimize(Junk.data());
    benchmark::ClobberMemory();
  }

 private:
  std::vector<std::uint64_t> Junk = std::vector<std::uint64_t>(std::size_t(64) << 20 >> 3);
};

template <class TWork>
void TimeCold(benchmark::State& State, TWork Work) {
  TCacheEvictor Evictor;
  for (auto _ : State) {
    Evictor.Evict();
    const auto Start = std::chrono::steady_clock::now();
    Work();
    benchmark::ClobberMemory();
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
  }
}

// The floor client copies the band's rows the cloud passes through, not the store's all.
void ColdFloorCopy(benchmark::State& State) {
  constexpr std::int32_t FloorRows = 60;
  constexpr std::size_t Bytes = std::size_t(AreaWidth) * FloorRows * sizeof(TPixel);
  std::vector<TPixel> From(Bytes / sizeof(TPixel), 0x0000FF), To(From.size());
  TimeCold(State, [&] { std::memcpy(To.data(), From.data(), Bytes); });
}
BENCHMARK(ColdFloorCopy)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void ColdTickRaster(benchmark::State& State) {
  TScene S;
  std::int32_t X = 0;
  TimeCold(State, [&] {
    S.View.Canvas().CopyRect(Band, &S.Store.Canvas(), Band);
    DrawCloud(S.View.Canvas(), X, 50);
    X = (X + 1) % AreaWidth;
  });
}
BENCHMARK(ColdTickRaster)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// Shows the table as usual and keeps each benchmark's time (the median when repeated).
class TRatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& R : Runs) {
      const bool Median = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
      if (R.error_occurred || (R.run_type == Run::RT_Aggregate && !Median)) continue;
      if (Median || !HasMedian[R.run_name.function_name])
        Times[R.run_name.function_name] = R.GetAdjustedRealTime();
      if (Median) HasMedian[R.run_name.function_name] = true;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto Base = Times.find("MemcpyBaseline");
    if (Base == Times.end() || Base->second <= 0) return;
    std::printf("\nRatios to one memcpy of %zu bytes (%.2f us):\n", BandBytes, Base->second);
    const std::pair<const char*, const char*> Lines[] = {
        {"BandRestore", "goal <= 1.2"}, {"BandRestoreEveryPixel", "every pixel differs"},
        {"FullBandCopy", "same bytes, all equal"},
        {"CloudOnly", "three ellipses"}, {"TickRaster", "goal <= 1.5"},
        {"ColdFloorCopy", "the floor's copy, caches evicted"},
        {"ColdTickRaster", "restore and cloud, caches evicted"}};
    for (const auto& [Name, Note] : Lines) {
      const auto It = Times.find(Name);
      if (It != Times.end()) std::printf("  %-21s %5.2f  (%s)\n", Name, It->second / Base->second, Note);
    }
  }

 private:
  std::map<std::string, double> Times;
  std::map<std::string, bool> HasMedian;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  return 0;
}
