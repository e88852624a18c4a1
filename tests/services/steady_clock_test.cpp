// The steady clock counts nanoseconds: across a sleep it advances by the slept time in nanoseconds,
// and as much as the millisecond clock read around it (so neither its unit nor its frequency is off).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/services/steady_clock.h"
#include "platform/services/system.h"

namespace {

TEST(SteadyClock, AdvancesInNanosecondsAsTheMillisecondClockDoes) {
    for (int sleepMs : {20, 60}) {
        const std::uint32_t msBefore = SystemMillisecs();
        const std::uint64_t before = SteadyNanoseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        const std::uint64_t after = SteadyNanoseconds();
        const std::uint32_t msAfter = SystemMillisecs();
        const double elapsedMs = static_cast<double>(after - before) / 1e6;
        EXPECT_GE(elapsedMs, sleepMs - 1.0);  // a sleep never ends early; 1 ms for the other clock's steps
        // Read inside the millisecond clock's pair of reads, so within its span and its 1 ms steps.
        EXPECT_LE(elapsedMs, static_cast<double>(msAfter - msBefore) + 1.0);
    }
}

TEST(SteadyClock, NeverGoesBack) {
    std::uint64_t last = SteadyNanoseconds();
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t now = SteadyNanoseconds();
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
