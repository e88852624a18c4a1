#include "bench/stage_controller.h"

#include <algorithm>
#include <cstdint>

ResultTable results50{};
ResultTable results30{};

namespace {

bool IsEven(std::int32_t stage) { return stage % 2 == 0; }

// A ramp ends only when the frame rate falls, so on a platform whose frames cost nothing it never
// ends. The count stops growing at the largest multiple of 100 a 32-bit count holds, so such a ramp
// stays endless but never overflows; no machine draws two billion sprites a frame at 30 fps.
constexpr std::int32_t MAX_SPRITE_COUNT = INT32_MAX / 100 * 100;  // 2,147,483,600

}  // namespace

void ClearResults() {
    for (int entry = 0; entry <= 50; ++entry) {
        results50[entry] = 0;
        results30[entry] = 0;
    }
}

void ResetRunState(BenchState& state, std::int32_t now) {
    state.stage = 0;
    state.spriteCount = 0;
    state.runState = RUN_RUNNING;
    state.fpsAverage = 1000;
    state.fpsSamples = {1000, 1000, 1000, 1000};
    // Unsigned arithmetic: the clock wraps, and so may this stamp.
    state.frameStamp = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - 1u);
}

void StageStep(BenchState& state) {
    // Parity is re-read at each point, so an advance made by one point is seen by the next.
    if (IsEven(state.stage)) {
        state.spriteCount = std::min(state.spriteCount, MAX_SPRITE_COUNT - 100) + 100;
        if (state.fpsAverage < 30) {
            results30[state.stage] = state.spriteCount;
            state.stage += 1;
        }
    }
    if (IsEven(state.stage)) {
        if (state.fpsAverage < 50 && results50[state.stage] == 0) results50[state.stage] = state.spriteCount;
    }
    if (!IsEven(state.stage)) {
        state.spriteCount -= 1000;
        if (state.spriteCount < 0) {
            state.spriteCount = 0;
            state.stage += 1;
            // Only the samples restart; the average keeps its value until the next AddSample.
            state.fpsSamples = {1000, 1000, 1000, 1000};
            if (state.stage == LAST_STAGE_END) state.runState = RUN_COMPLETE;
        }
    }
}

void AddSample(BenchState& state, std::int32_t frameRate) {
    auto& s = state.fpsSamples;
    state.fpsAverage = (s[0] + s[1] + s[2] + s[3] + frameRate) / 5;
    s = {s[1], s[2], s[3], frameRate};
}
