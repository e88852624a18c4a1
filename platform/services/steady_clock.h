// A steady clock of high resolution, for tools that time parts of a frame: nanoseconds from an
// arbitrary start, never going back (steady_clock_posix.cpp, steady_clock_win32.cpp). The benchmark
// body keeps its own 1 ms clock (system.h).
#pragma once

#include <cstdint>

std::uint64_t SteadyNanoseconds();
