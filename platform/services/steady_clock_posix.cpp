// The steady clock on POSIX systems: CLOCK_MONOTONIC, which no change of the wall clock moves.
#include "platform/services/steady_clock.h"

#include <ctime>

std::uint64_t SteadyNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}
