// How far a run got, from reports made by hand (tests/data/reports) and from frames files that end
// early: the expected ramps, last ramps and stages are read off the fixtures' cells as the report lays
// them out (cell k of a sequence is recorded in stage 2k).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "results/core/report_reader.h"
#include "results/core/run_reach.h"

namespace {

ReportTables Fixture(const std::string& name) {
    return ReadReportFile(std::string(SPRITEBENCH_TESTDATA_DIR) + "/reports/" + name);
}

TEST(RunReach, ReportsCutShortOrWholeByTheirCells) {
    const struct {
        const char* report;
        bool cutShort, measured;
        int ramps[2], lastRamp[2];
        const char* text;
    } cases[] = {
        // Escape held from the first frame: no count anywhere.
        {"all_zero.txt",
         true,
         false,
         {0, 0},
         {-1, -1},
         "nothing measured, every cell 0: sequence 1 measured no ramp; sequence 2 measured no ramp"},
        // Seven 30 fps counts (16->32 all five, 16->64 Masked and Masked*), then 16->64 Additive's
        // 50 fps count alone: Escape in the ramp of stage 14. Sequence 2 all 0.
        {"escaped_in_stage_14.txt",
         true,
         true,
         {7, 0},
         {6, -1},
         "sequence 1 measured 7 of 24 ramps (the last 16->64 Masked*, stage 12); sequence 2 measured no "
         "ramp"},
        // Every 30 fps count there; 16->64 Masked and collision 16->256 lack a 50 fps count, as a ramp
        // that fell straight below 30 leaves it: still whole.
        {"whole.txt", false, true, {24, 24}, {23, 23}, ""},
    };
    for (const auto& c : cases) {
        const RunReach reach = ReachOfTables(Fixture(c.report));
        EXPECT_EQ(reach.CutShort(), c.cutShort) << c.report;
        EXPECT_EQ(reach.MeasuredAnything(), c.measured) << c.report;
        for (std::size_t s = 0; s < 2; ++s) {
            EXPECT_EQ(reach.sequences[s].ramps, c.ramps[s]) << c.report << " sequence " << s + 1;
            EXPECT_EQ(reach.sequences[s].lastRamp, c.lastRamp[s]) << c.report << " sequence " << s + 1;
            EXPECT_FALSE(reach.sequences[s].lastStage) << c.report;
        }
        EXPECT_EQ(CutShortText(reach), c.text) << c.report;
    }
}

// A frames file with one frame for each (sequence, stage), in order.
std::string Frames(const std::vector<std::pair<int, int>>& sequenceStages) {
    std::string text = std::string(FRAMES_FILE_HEADER) + "\n";
    long long now = 0;
    for (const auto& [sequence, stage] : sequenceStages) {
        text += std::to_string(sequence) + "," + std::to_string(stage) + ",100,30," + std::to_string(now) +
                "," + std::to_string(now + 1) + "," + std::to_string(now + 2) + "," +
                std::to_string(now + 3) + ",,1\n";
        now += 10;
    }
    return text;
}

TEST(RunReach, TracedRunsAreAlsoToldByWhereTheirFramesEnd) {
    const ReportTables escaped = Fixture("escaped_in_stage_14.txt");
    const ReportTables whole = Fixture("whole.txt");
    const struct {
        const char* name;
        const ReportTables& tables;
        std::vector<std::pair<int, int>> frames;
        bool cutShort;
        int lastStage[2];
        const char* text;
    } cases[] = {
        // The run of the Escape fixture: its last frames in stage 14, then sequence 2's one frame.
        {"escaped",
         escaped,
         {{1, 0}, {1, 12}, {1, 13}, {1, 14}, {2, 0}},
         true,
         {14, 0},
         "sequence 1 measured 7 of 24 ramps (the last 16->64 Masked*, stage 12), its frames end in stage "
         "14; sequence 2 measured no ramp, its frames end in stage 0"},
        // Whole tables, whole frames (the cool-down after the last ramp is stage 47).
        {"whole", whole, {{1, 0}, {1, 46}, {1, 47}, {2, 0}, {2, 46}, {2, 47}}, false, {47, 47}, ""},
        // Tables that say whole over frames that stop in sequence 2's stage 30: the frames tell.
        {"frames end early",
         whole,
         {{1, 46}, {1, 47}, {2, 0}, {2, 30}},
         true,
         {47, 30},
         "sequence 1 whole; sequence 2 measured 24 of 24 ramps (the last collision 16->256, stage 46), its "
         "frames end in stage 30"},
        // No frame of sequence 2 at all.
        {"no frames of sequence 2",
         whole,
         {{1, 46}, {1, 47}},
         true,
         {47, -1},
         "sequence 1 whole; sequence 2 measured 24 of 24 ramps (the last collision 16->256, stage 46), and "
         "it has no frames"},
    };
    for (const auto& c : cases) {
        const RunReach reach = ReachOfTracedRun(c.tables, ParseFramesFile(Frames(c.frames), "f.csv"));
        EXPECT_EQ(reach.CutShort(), c.cutShort) << c.name;
        for (std::size_t s = 0; s < 2; ++s) {
            ASSERT_TRUE(reach.sequences[s].lastStage) << c.name;
            EXPECT_EQ(*reach.sequences[s].lastStage, c.lastStage[s]) << c.name << " sequence " << s + 1;
        }
        EXPECT_EQ(CutShortText(reach), c.text) << c.name;
    }
}

TEST(RunReach, JsonNamesEachSequencesLastRampAndStage) {
    const RunReach reach = ReachOfTracedRun(Fixture("escaped_in_stage_14.txt"),
                                            ParseFramesFile(Frames({{1, 13}, {1, 14}}), "f.csv"));
    EXPECT_EQ(ReachJson(reach), nlohmann::json::parse(R"([
        {"sequence": 1, "ramps": 7, "lastRamp": "16->64 Masked*", "lastStage": 14, "cutShort": true},
        {"sequence": 2, "ramps": 0, "lastRamp": null, "lastStage": -1, "cutShort": true}])"));
}

}  // namespace
