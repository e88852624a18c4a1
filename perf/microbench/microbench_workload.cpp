// Microbenchmarks of one whole sprite of the benchmark (RunSpriteWorkload): on a platform whose calls
// do nearly nothing (the body's own cost), and through the real 2D layer over a driver that draws
// nothing (the body plus transform, state and handle lookups: everything the 2D layer adds per sprite).
// A real driver's own share is measured on the real program with a sampling profiler. Both kinds draw
// in frames of SPRITES_PER_FRAME sprites (sprite_frames.h). Beside them, sequence 2's busy loop: its
// time is the proof that its 66,049 iterations really run (optimised away it would take nanoseconds).
#include <benchmark/benchmark.h>

#include "bench/bench_state.h"
#include "bench/busy_loop.h"
#include "bench/sprite_workload.h"
#include "perf/common/counting_platform.h"
#include "perf/common/null_render_driver.h"
#include "perf/common/perf_sprite.h"
#include "perf/common/sprite_frames.h"
#include "perf/common/sprite_platform.h"

namespace {

// Stages: 0 masked plain 1x, 2 masked coloured, 8 added and multiplied (1x), 38 the same at up to 8x,
// 40 and 46 collision stages (the overlap test runs per sprite, 1x and up to 8x).
void WorkloadStages(benchmark::internal::Benchmark* b) {
    b->ArgName("stage");
    for (int stage : {0, 2, 8, 38, 40, 46}) b->Arg(stage);
}

// The timed loop both kinds share: the stage's sprites, one after another, in the program's frames.
void DrawSprites(benchmark::State& state, Platform& platform, Handle sprite) {
    BenchState bench;
    bench.stage = static_cast<std::int32_t>(state.range(0));
    SpriteFrames frames(platform);
    for (auto _ : state) {
        RunSpriteWorkload(platform, bench, sprite);
        frames.SpriteDrawn();
    }
    frames.Finish();
}

void BM_SpriteWorkloadCounting(benchmark::State& state) {
    CountingPlatform platform;
    DrawSprites(state, platform, 1);
    benchmark::DoNotOptimize(platform.Last());
    state.counters["draws"] = static_cast<double>(platform.Draws());
}
BENCHMARK(BM_SpriteWorkloadCounting)->Apply(WorkloadStages);

void BM_SpriteWorkloadGraphics2D(benchmark::State& state) {
    NullRenderDriver driver;
    SpritePlatform platform(driver);
    DrawSprites(state, platform, platform.AddImage(PerfSprite()));
    benchmark::DoNotOptimize(driver.Checksum());
    state.counters["quads"] = static_cast<double>(driver.Quads());
}
BENCHMARK(BM_SpriteWorkloadGraphics2D)->Apply(WorkloadStages);

void BM_BusyLoop(benchmark::State& state) {
    for (auto _ : state) RunBusyLoop();
    constexpr double ITERATIONS_PER_CALL = 257.0 * 257.0;
    state.counters["loop_iterations_per_s"] = benchmark::Counter(
        ITERATIONS_PER_CALL * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BusyLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
