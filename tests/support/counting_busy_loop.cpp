// Stand-in for the busy loop in whole-run tests: counts the calls instead of spending ~20 us each.
// The real loop is tested on its own (busy_loop_test, busy_loop_machine_code) and timed in perf/.
#include "bench/busy_loop.h"
#include "tests/support/counting_busy_loop.h"

std::int64_t busyLoopCalls = 0;

void RunBusyLoop() { ++busyLoopCalls; }
