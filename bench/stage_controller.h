// The stage controller: how many sprites each frame draws, when a ramp records its threshold
// counts and when the sequence ends.
#pragma once

#include <cstdint>

#include "bench/bench_state.h"

// Clears entries 0..50 of both result tables (51..59 are never touched).
void ClearResults();
// Start values of a sequence; now is the clock, so the first frame measures 1 ms.
void ResetRunState(BenchState& state, std::int32_t now);
// Once per frame, after the sprites and before the frame time is measured. A ramp's count stops
// growing at 2,147,483,600, so a ramp that never ends (frames that cost nothing) cannot overflow it.
void StageStep(BenchState& state);
// Once per frame with that frame's rate, after the measurement.
void AddSample(BenchState& state, std::int32_t frameRate);
