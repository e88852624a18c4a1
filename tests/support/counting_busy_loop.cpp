// Stand-in for the busy loop in whole-run tests: counts the calls instead of spending ~20 us each.
// The real loop's time is measured in perf/ (busy_loop benchmark).
#include "bench/busy_loop.h"
#include "tests/support/counting_busy_loop.h"

std::int64_t busyLoopCalls = 0;

void RunBusyLoop() { ++busyLoopCalls; }
