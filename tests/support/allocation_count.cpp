// The replaced global operator new behind AllocationCount. free is reached through a pointer the
// compiler cannot see through: GCC otherwise takes the replaced operators for a mismatched new/free pair.
#include "tests/support/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t allocationCount = 0;
void (*volatile releaseMemory)(void*) = std::free;
}  // namespace

std::size_t AllocationCount() {
    return allocationCount;
}

void* operator new(std::size_t size) {
    ++allocationCount;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    releaseMemory(p);
}
void operator delete(void* p, std::size_t) noexcept {
    releaseMemory(p);
}
