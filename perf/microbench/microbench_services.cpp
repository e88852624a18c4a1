// Microbenchmarks of the services every sprite calls: the random generator's closed-range draw and
// the typed handle lookup.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "perf/common/perf_sprite.h"
#include "platform/gfx2d/graphics_2d.h"
#include "platform/services/handle_table.h"
#include "platform/services/random.h"

namespace {

// The ranges the workload draws from: scale 0..1 and 0..8, colour 1..255, rotation 1..360, and the
// widest position range 1..799.
void BM_RandomRange(benchmark::State& state) {
    const auto lo = static_cast<std::int32_t>(state.range(0));
    const auto hi = static_cast<std::int32_t>(state.range(1));
    Random random;
    for (auto _ : state) benchmark::DoNotOptimize(random.Range(lo, hi));
}
BENCHMARK(BM_RandomRange)->Args({0, 1})->Args({0, 8})->Args({1, 255})->Args({1, 360})->Args({1, 799});

// Another kind of object in the table, as the report stream is in the program.
struct OtherKind {
    static constexpr const char* kKindName = "other";
    int value = 0;
};

// The program's table holds the sprite image and the report stream; the sprite is looked up per draw.
void BM_HandleTableGet(benchmark::State& state) {
    HandleTable table;
    const Handle image = table.Add(std::make_unique<TImage>(0, OverlapMask::FromAlpha(PerfSprite())));
    table.Add(std::make_unique<OtherKind>());
    for (auto _ : state) {
        benchmark::DoNotOptimize(image);
        benchmark::DoNotOptimize(&table.Get<TImage>(image));
    }
}
BENCHMARK(BM_HandleTableGet);

}  // namespace
