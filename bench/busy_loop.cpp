#include "bench/busy_loop.h"

#include <cstdint>

volatile std::uint32_t busyLoopIterations = 0;

void RunBusyLoop() {
    for (std::int32_t outer = 0; outer <= 256; ++outer) {
        // A volatile counter keeps every iteration on every compiler: a compiler barrier alone
        // (atomic_signal_fence) does not stop clang from deleting the empty loop, and MSVC has no
        // inline asm on x64. It lives on the stack: the same counter as a global runs ~2.7x slower
        // here, which would change what sequence 2 measures.
        volatile std::int32_t inner = 0;
        while (inner <= 256) {
            inner = inner + 1;
        }
        // Once per round, not per iteration, so the count costs nothing measurable.
        busyLoopIterations = busyLoopIterations + static_cast<std::uint32_t>(inner);
    }
}
