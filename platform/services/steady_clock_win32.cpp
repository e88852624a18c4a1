// The steady clock on Windows: the performance counter, whose frequency is fixed at boot.
#include "platform/services/steady_clock.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/services/counter_time.h"

namespace {

std::uint64_t CounterFrequency() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<std::uint64_t>(frequency.QuadPart);
}

}  // namespace

std::uint64_t SteadyNanoseconds() {
    static const std::uint64_t frequency = CounterFrequency();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return CounterUnits(static_cast<std::uint64_t>(counter.QuadPart), frequency, 1000000000u);
}
