// A hardware counter's ticks in whole time units, for the clocks read from the performance counter.
#pragma once

#include <cstdint>

// `ticks` of a counter running at `frequency` ticks a second, in units of 1/unitsPerSecond s, rounded
// down. Whole seconds and the rest apart, so that no product grows with the tick count (ticks * 10^9
// alone overflows 64 bits after 31 minutes of a 10 MHz counter); exact while frequency *
// unitsPerSecond fits in 64 bits.
constexpr std::uint64_t CounterUnits(std::uint64_t ticks, std::uint64_t frequency,
                                     std::uint64_t unitsPerSecond) {
    return ticks / frequency * unitsPerSecond + ticks % frequency * unitsPerSecond / frequency;
}
