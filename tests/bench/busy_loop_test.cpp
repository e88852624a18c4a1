// The production busy loop of sequence 2, as compiled for the programs (the whole-run tests link a
// counting stand-in instead): how many iterations one call really executes.
#include "bench/busy_loop.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Outer and inner counters each run 0..256.
constexpr std::uint32_t kIterationsPerCall = 257u * 257u;  // 66,049

TEST(BusyLoop, EachCallRuns257By257Iterations) {
    const std::uint32_t before = busyLoopIterations;
    RunBusyLoop();
    EXPECT_EQ(busyLoopIterations - before, kIterationsPerCall);
    RunBusyLoop();
    RunBusyLoop();
    EXPECT_EQ(busyLoopIterations - before, 3 * kIterationsPerCall);
}

TEST(BusyLoop, TheCountWrapsInALongSequence2) {
    // About 65,000 calls fill 32 bits; a run of sequence 2 can make far more.
    busyLoopIterations = 0xFFFFFFFFu - 10u;
    RunBusyLoop();
    EXPECT_EQ(busyLoopIterations, kIterationsPerCall - 11u);
}

}  // namespace
