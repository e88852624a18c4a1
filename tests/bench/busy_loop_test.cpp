// The production busy loop of sequence 2, as compiled for the programs (the whole-run tests link a
// counting stand-in instead): how many iterations one call really executes.
#include "bench/busy_loop.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Outer and inner counters each run 0..256.
constexpr std::uint32_t ITERATIONS_PER_CALL = 257u * 257u;  // 66,049

TEST(BusyLoop, EachCallRuns257By257Iterations) {
    const std::uint32_t before = busyLoopIterations;
    RunBusyLoop();
    EXPECT_EQ(busyLoopIterations - before, ITERATIONS_PER_CALL);
    RunBusyLoop();
    RunBusyLoop();
    EXPECT_EQ(busyLoopIterations - before, 3 * ITERATIONS_PER_CALL);
}

TEST(BusyLoop, TheCountWrapsInALongSequence2) {
    // About 65,000 calls fill 32 bits; a run of sequence 2 can make far more.
    busyLoopIterations = 0xFFFFFFFFu - 10u;
    RunBusyLoop();
    EXPECT_EQ(busyLoopIterations, ITERATIONS_PER_CALL - 11u);
}

}  // namespace
