// The steady clock counts nanoseconds: across a sleep it advances by the slept time in nanoseconds,
// and as much as the millisecond clock read around it (so neither its unit nor its frequency is off).
// Both Windows clocks turn performance-counter ticks into whole units without overflow.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/services/counter_time.h"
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

struct CounterCase {
    std::uint64_t ticks;
    std::uint64_t frequency;
    std::uint64_t unitsPerSecond;
    std::uint64_t expected;  // floor(ticks * unitsPerSecond / frequency), worked out with exact integers
};

TEST(CounterUnits, RoundsDownAndNeverOverflows) {
    const CounterCase cases[] = {
        {39'999'999, 10'000'000, 1000, 3999},                   // 3.9999999 s: 3999 ms, not 4000
        {(1ull << 63) - 1, 10'000'000, 1000, 922337203685477},  // ticks * 1000 would overflow
        {1ull << 40, 3'579'545, 1000, 307165192},               // the ACPI timer's frequency
        {1ull << 40, 3'579'545, 1'000'000'000, 307165192161573},
        {0, 10'000'000, 1000, 0},
    };
    for (const CounterCase& c : cases)
        EXPECT_EQ(CounterUnits(c.ticks, c.frequency, c.unitsPerSecond), c.expected)
            << c.ticks << " ticks at " << c.frequency << " Hz";
}

}  // namespace
