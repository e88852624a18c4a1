// The artificial processor load of sequence 2: an empty 257 x 257 loop per sprite.
#pragma once

#include <cstdint>

void RunBusyLoop();

// Inner-loop iterations run so far, all calls together (wrapping). Each round of the outer loop adds
// the final value of its volatile inner counter, so the total is what the loop really executed.
extern volatile std::uint32_t busyLoopIterations;
