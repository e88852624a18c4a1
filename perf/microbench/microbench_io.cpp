// Microbenchmarks of the start-up image decode and of sequence 2's busy loop. The busy loop's time
// is the proof that its 66,049 iterations really run: optimised away it would take nanoseconds.
#include <benchmark/benchmark.h>

#include "bench/busy_loop.h"
#include "platform/platform.h"
#include "platform/image/png_loader.h"

namespace {

void BM_LoadPngImage(benchmark::State& state) {
    for (auto _ : state) {
        RgbaImage image = LoadPngImage(SPRITEBENCH_SPRITE_FILE, IMAGE_MASKED);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_LoadPngImage);

void BM_BusyLoop(benchmark::State& state) {
    for (auto _ : state) RunBusyLoop();
    constexpr double kIterationsPerCall = 257.0 * 257.0;
    state.counters["loop_iterations_per_s"] = benchmark::Counter(
        kIterationsPerCall * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BusyLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
