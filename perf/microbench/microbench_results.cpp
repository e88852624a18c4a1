// Microbenchmarks of compare's exact rank test up to the 150 runs an input compare takes: one cell's
// test, and a whole comparison of two inputs. Counts are multiples of 100 drawn from a few values, so
// they tie heavily (the case where no shortcut of the untied distribution applies); runs alike give a
// p near 1, the most work, runs apart a tiny p, the least.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "results/core/compare.h"
#include "results/core/rank_test.h"

namespace {

// `count` counts around 5000 in steps of 100, `values` different ones at most, `shift` steps up.
std::vector<double> TiedCounts(std::mt19937& random, int count, int values, int shift) {
    std::vector<double> counts;
    for (int i = 0; i < count; ++i)
        counts.push_back(5000.0 +
                         100.0 * (static_cast<int>(random() % static_cast<unsigned>(values)) + shift));
    return counts;
}

// Arguments: runs a side, different counts among them, and 0 for runs alike or 1 for runs apart.
void BM_MannWhitneyExact(benchmark::State& state) {
    std::mt19937 random(1);
    const int runs = static_cast<int>(state.range(0)), values = static_cast<int>(state.range(1));
    const std::vector<double> a = TiedCounts(random, runs, values, 0);
    const std::vector<double> b = TiedCounts(random, runs, values, state.range(2) ? values / 2 : 0);
    for (auto _ : state) {
        const RankTest test = MannWhitney(a, b);
        benchmark::DoNotOptimize(test.p);
    }
}
BENCHMARK(BM_MannWhitneyExact)
    ->ArgNames({"runs", "values", "apart"})
    ->ArgsProduct({{5, 20, 40, 100, 150}, {8, 40}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Two inputs of `runs` runs each, every cell of both sequences reached, alike: 96 cell tests, two
// sequence tests and two intervals.
void BM_CompareRuns(benchmark::State& state) {
    std::mt19937 random(2);
    const int runs = static_cast<int>(state.range(0));
    std::vector<CompareInput> inputs(2);
    for (CompareInput& input : inputs) {
        input.label = "runs";
        for (int r = 0; r < runs; ++r) {
            ReportTables tables;
            for (SequenceTables& sequence : tables.sequences)
                for (std::size_t c = 0; c < CELL_COUNT; ++c) {
                    sequence.fps50[c] = static_cast<std::int32_t>(TiedCounts(random, 1, 8, 0)[0]);
                    sequence.fps30[c] = static_cast<std::int32_t>(TiedCounts(random, 1, 8, 10)[0]);
                }
            input.runs.push_back(tables);
        }
    }
    for (auto _ : state) {
        Comparison comparison = Compare(inputs);
        benchmark::DoNotOptimize(comparison.summary.data());
    }
}
BENCHMARK(BM_CompareRuns)
    ->ArgName("runs")
    ->Arg(5)
    ->Arg(40)
    ->Arg(100)
    ->Arg(150)
    ->Unit(benchmark::kMillisecond);

}  // namespace
