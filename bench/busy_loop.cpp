#include "bench/busy_loop.h"

#include <cstdint>

void RunBusyLoop() {
    for (std::int32_t outer = 0; outer <= 256; ++outer) {
        // A volatile counter keeps every iteration on every compiler: a compiler barrier alone
        // (atomic_signal_fence) does not stop clang from deleting the empty loop.
        volatile std::int32_t inner = 0;
        while (inner <= 256) {
            inner = inner + 1;
        }
    }
}
