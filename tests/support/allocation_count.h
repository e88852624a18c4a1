// Every allocation of a test program that links spritebench_allocation_count is counted (its global
// operator new is replaced), so a test can show that a path allocates nothing: the count before and
// after it are equal.
#pragma once

#include <cstddef>

std::size_t AllocationCount();
