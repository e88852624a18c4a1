// The stage controller's rules, driven frame by frame with chosen previous-frame averages.
#include <gtest/gtest.h>

#include <vector>

#include "bench/stage_controller.h"

namespace {

struct Frame {
    std::int32_t stage, spriteCount, results50, results30;
};

// Runs one ramp of stage `stage` from count 0: before each frame's step the previous frame's
// average is set to the next value of `averages`. Returns state after each step.
std::vector<Frame> RunSteps(BenchState& state, const std::vector<std::int32_t>& averages, std::int32_t ramp) {
    std::vector<Frame> frames;
    for (std::int32_t average : averages) {
        state.fpsAverage = average;
        StageStep(state);
        frames.push_back({state.stage, state.spriteCount, results50[ramp], results30[ramp]});
    }
    return frames;
}

BenchState FreshSequence() {
    BenchState state;
    results50.fill(0);
    results30.fill(0);
    ResetRunState(state, 5000);
    return state;
}

TEST(StageController, ResetGivesStartValuesAndAStampOneMillisecondBack) {
    BenchState state;
    state.stage = 17, state.spriteCount = 900, state.runState = 99, state.fpsAverage = 12;
    state.fpsSamples = {1, 2, 3, 4};
    state.sizeFactor = 8, state.modeLabel = "Added and Multiplied";
    ResetRunState(state, 0);  // the clock at 0: the stamp wraps to -1
    EXPECT_EQ(state.stage, 0);
    EXPECT_EQ(state.spriteCount, 0);
    EXPECT_EQ(state.runState, 0);
    EXPECT_EQ(state.fpsAverage, 1000);
    EXPECT_EQ(state.fpsSamples, (std::array<std::int32_t, 4>{1000, 1000, 1000, 1000}));
    EXPECT_EQ(state.frameStamp, -1);
    // Kept across sequences.
    EXPECT_EQ(state.sizeFactor, 8);
    EXPECT_EQ(state.modeLabel, "Added and Multiplied");
}

TEST(StageController, ClearResultsClearsEntriesUpTo50Only) {
    results50.fill(7);
    results30.fill(9);
    ClearResults();
    for (int entry = 0; entry < 60; ++entry) {
        EXPECT_EQ(results50[entry], entry <= 50 ? 0 : 7) << entry;
        EXPECT_EQ(results30[entry], entry <= 50 ? 0 : 9) << entry;
    }
}

TEST(StageController, RampRecords50ThenOnceOnly30AndCountsAreAfterTheIncrement) {
    BenchState state = FreshSequence();
    // Frames 1..6: averages 1000, 80, 49 (first below 50), 45, 40 (still below 50), 29 (below 30).
    const auto frames = RunSteps(state, {1000, 80, 49, 45, 40, 29}, 0);
    const std::vector<std::int32_t> counts50 = {0, 0, 300, 300, 300, 300};
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].results50, counts50[i]) << i;
    EXPECT_EQ(frames[5].results30, 600);
    // The cool-down starts in the same frame: 600 - 1000 < 0, so it also ends there.
    EXPECT_EQ(frames[5].stage, 2);
    EXPECT_EQ(frames[5].spriteCount, 0);
}

TEST(StageController, AverageFallingFrom50StraightBelow30LeavesThe50CellZero) {
    BenchState state = FreshSequence();
    const auto frames = RunSteps(state, {1000, 50, 29}, 0);
    EXPECT_EQ(frames[2].results30, 300);
    EXPECT_EQ(frames[2].results50, 0);
}

TEST(StageController, MachineHolding50FpsEndsTheRampOnlyBelow30) {
    BenchState state = FreshSequence();
    std::vector<std::int32_t> averages(40, 50);  // 40 frames exactly at 50
    averages.push_back(30);
    averages.push_back(29);
    const auto frames = RunSteps(state, averages, 0);
    EXPECT_EQ(frames[40].stage, 0);
    EXPECT_EQ(frames[40].results50, 4100);  // 30 is below 50: recorded at frame 41
    EXPECT_EQ(frames[41].results30, 4200);
    EXPECT_EQ(frames[41].stage, 1);
}

TEST(StageController, ARampThatNeverEndsStopsGrowingBelowTheInt32Limit) {
    // Frames that cost nothing keep the average at 1000, so the ramp goes on; its count stays at
    // 2,147,483,600, the largest multiple of 100 below 2^31 - 1 = 2,147,483,647.
    BenchState state = FreshSequence();
    state.spriteCount = 2147483400;
    const auto frames = RunSteps(state, {1000, 1000, 1000, 1000}, 0);
    const std::vector<std::int32_t> counts = {2147483500, 2147483600, 2147483600, 2147483600};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].spriteCount, counts[i]) << i;
        EXPECT_EQ(frames[i].stage, 0) << i;
    }
    // When the rate does fall, the ramp records the count it reached and cools down as usual.
    const auto last = RunSteps(state, {20}, 0);
    EXPECT_EQ(last[0].results30, 2147483600);
    EXPECT_EQ(last[0].stage, 1);
    EXPECT_EQ(last[0].spriteCount, 2147482600);
}

TEST(StageController, CoolDownLengthFollowsTheRecordedCount) {
    // For a recorded count c the cool-down takes c / 1000 further frames after the record; the
    // count drops by 1000 from the frame of the record on.
    struct Case {
        std::int32_t recorded;
        std::vector<std::int32_t> counts;  // after the record frame's step, then each further frame's
    };
    const Case cases[] = {
        {900, {0}},              // advances in the same frame
        {1000, {0, 0}},          // 0 is not below zero: one more frame
        {2500, {1500, 500, 0}},  // the further frames draw 1500 and 500 sprites
    };
    for (const Case& c : cases) {
        BenchState state = FreshSequence();
        state.stage = 12;
        state.spriteCount = c.recorded - 100;
        state.fpsAverage = 20;
        std::vector<std::int32_t> counts;
        do {
            StageStep(state);
            counts.push_back(state.spriteCount);
        } while (state.stage == 13 && counts.size() < 10);
        EXPECT_EQ(results30[12], c.recorded);
        EXPECT_EQ(counts, c.counts) << c.recorded;
        EXPECT_EQ(state.stage, 14) << c.recorded;
    }
}

TEST(StageController, EndOfCoolDownResetsSamplesButNotTheAverage) {
    BenchState state = FreshSequence();
    state.stage = 5, state.spriteCount = 300, state.fpsAverage = 27;
    state.fpsSamples = {31, 29, 28, 26};
    StageStep(state);
    EXPECT_EQ(state.stage, 6);
    EXPECT_EQ(state.fpsSamples, (std::array<std::int32_t, 4>{1000, 1000, 1000, 1000}));
    EXPECT_EQ(state.fpsAverage, 27);
    AddSample(state, 125);
    EXPECT_EQ(state.fpsAverage, (4000 + 125) / 5);  // 825: no ramp can end on stale rates
}

TEST(StageController, CompletingStage47EndsTheSequence) {
    BenchState state = FreshSequence();
    state.stage = 46, state.spriteCount = 600, state.fpsAverage = 10;
    StageStep(state);
    EXPECT_EQ(results30[46], 700);
    EXPECT_EQ(state.stage, 48);
    EXPECT_EQ(state.runState, 1);

    BenchState odd = FreshSequence();
    odd.stage = 45, odd.spriteCount = 500;
    StageStep(odd);
    EXPECT_EQ(odd.stage, 46);
    EXPECT_EQ(odd.runState, 0);
}

TEST(StageController, AddSampleAveragesFiveRatesTruncatingAndShifts) {
    BenchState state;
    state.fpsSamples = {10, 20, 30, 40};
    AddSample(state, 4);  // (10 + 20 + 30 + 40 + 4) / 5 = 20.8
    EXPECT_EQ(state.fpsAverage, 20);
    EXPECT_EQ(state.fpsSamples, (std::array<std::int32_t, 4>{20, 30, 40, 4}));
}

}  // namespace
