// The throughput tool's command line: the choices a developer types, the per-API choices that do not
// go together, and the counts by size group that the measurements in perf/README.md were taken at.
#include "perf/throughput/throughput_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds made-up command lines to ParseThroughputOptions and checks either the options it fills in
// or the error it leaves. The parsing tests go through Parse, which returns the success flag, the
// options and the error together, so a test can check the flag first and print the error when it
// is wrong. Accepted lines are checked field by field, refused ones by a fragment of the message.
// The last test parses nothing and calls ThroughputCount on an options object of its own.
struct Parsed {
    bool ok;
    ThroughputOptions options;
    std::string error;
};

Parsed Parse(std::vector<std::string> words) {
    // The program name goes first, as in main's argv, so a test's own words start at index 1.
    words.insert(words.begin(), "spritebench_throughput");
    std::vector<char*> argv;
    // argv points into the strings of words, so it is filled after the insert, which may move
    // them.
    for (std::string& word : words) argv.push_back(word.data());
    Parsed parsed{};
    parsed.ok =
        ParseThroughputOptions(static_cast<int>(argv.size()), argv.data(), parsed.options, parsed.error);
    return parsed;
}

TEST(ThroughputOptions, DefaultsMeasureEveryCellOnOpenGl) {
    const Parsed parsed = Parse({});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.api, GraphicsDriver::OpenGL);
    EXPECT_EQ(parsed.options.reference, ReferenceDrawing::Fixed);
    EXPECT_TRUE(parsed.options.fixedCount);
    EXPECT_FALSE(parsed.options.ramp);
    // 0, 2, ..., 38 (5 modes x 4 size groups) and the collision stages 40..46.
    std::vector<int> expected;
    // Gives 24 stages, 20 up to 38 and 4 more from 40 to 46; a cell is named by its first, even
    // stage.
    for (int stage = 0; stage <= 46; stage += 2) expected.push_back(stage);
    EXPECT_EQ(parsed.options.stages, expected);
}

TEST(ThroughputOptions, AcceptedChoices) {
    const Parsed d3d9 =
        Parse({"--api", "d3d9", "--reference", "one-call", "--cells", "8,38,46", "--ramp-only"});
    ASSERT_TRUE(d3d9.ok) << d3d9.error;
    EXPECT_EQ(d3d9.options.api, GraphicsDriver::Direct3D9);
    EXPECT_EQ(d3d9.options.reference, ReferenceDrawing::OneCall);
    EXPECT_EQ(d3d9.options.stages, (std::vector<int>{8, 38, 46}));
    // --ramp-only changes both defaults: ramp becomes true and fixedCount becomes false.
    EXPECT_TRUE(d3d9.options.ramp);
    EXPECT_FALSE(d3d9.options.fixedCount);

    const Parsed gl =
        Parse({"--api", "gl", "--reference", "dual", "--state-switching", "--cells", "collision"});
    ASSERT_TRUE(gl.ok) << gl.error;
    EXPECT_EQ(gl.options.reference, ReferenceDrawing::DualSource);
    EXPECT_TRUE(gl.options.stateSwitching);
    // The word collision stands for the four collision stages, one per size group.
    EXPECT_EQ(gl.options.stages, (std::vector<int>{40, 42, 44, 46}));

    const Parsed vulkan = Parse({"--api", "vulkan", "--state-switching", "--zero-area"});
    ASSERT_TRUE(vulkan.ok) << vulkan.error;
    EXPECT_EQ(vulkan.options.api, GraphicsDriver::Vulkan);
    EXPECT_TRUE(vulkan.options.stateSwitching);
    EXPECT_TRUE(vulkan.options.zeroArea);
}

TEST(ThroughputOptions, RefusedWithTheReason) {
    struct Row {
        std::vector<std::string> words;
        const char* errorMentions;
    };
    // A row without --api is judged against the default, OpenGL, which is why one-call alone is
    // refused.
    const Row rows[] = {
        {{"--api", "metal"}, "--api"},
        {{"--api", "GL"}, "--api"},
        {{"--api"}, "--api"},
        {{"--reference", "one-call"}, "Direct3D 9 choice"},
        {{"--api", "vulkan", "--reference", "one-call"}, "Direct3D 9 choice"},
        {{"--api", "d3d9", "--reference", "dual"}, "OpenGL choice"},
        {{"--api", "vulkan", "--reference", "dual"}, "OpenGL choice"},
        {{"--api", "d3d9", "--state-switching"}, "OpenGL and Vulkan choice"},
        {{"--api", "d3d11", "--state-switching"}, "OpenGL and Vulkan choice"},
        {{"--api", "d3d11", "--reference", "one-call"}, "Direct3D 9 choice"},
        {{"--cells", "3"}, "--cells"},   // odd: not the first frame stage of a test
        {{"--cells", "48"}, "--cells"},  // past the last stage
        {{"--frames", "0"}, "--frames"},
        {{"--count", "12x"}, "--count"},
        {{"--fast"}, "unknown option --fast"},
    };
    for (const Row& row : rows) {
        const Parsed parsed = Parse(row.words);
        EXPECT_FALSE(parsed.ok) << row.words.front();
        EXPECT_NE(parsed.error.find(row.errorMentions), std::string::npos)
            << row.words.front() << ": " << parsed.error;
    }
}

TEST(ThroughputOptions, CountsBySizeGroupUnlessOneIsGiven) {
    ThroughputOptions options;
    // The second argument is a stage, and stage / 2 % 4 gives its size group: 18 gives 9 % 4 = 1,
    // and 46 gives 23 % 4 = 3, the same group as 38.
    EXPECT_EQ(ThroughputCount(options, 0), 5000);
    EXPECT_EQ(ThroughputCount(options, 18), 2500);
    EXPECT_EQ(ThroughputCount(options, 28), 1100);
    EXPECT_EQ(ThroughputCount(options, 38), 300);
    EXPECT_EQ(ThroughputCount(options, 40), 5000);  // collision groups follow their size
    EXPECT_EQ(ThroughputCount(options, 46), 300);
    // A count that is given replaces the group's own, so stage 46 goes from 300 to 700.
    options.count = 700;
    EXPECT_EQ(ThroughputCount(options, 46), 700);
}

}  // namespace
