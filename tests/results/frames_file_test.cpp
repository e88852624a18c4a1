// The frames file: what is written reads back the same, and anything else is refused with the line and
// the fault named.
#include <gtest/gtest.h>

#include "results/core/frames_file.h"

namespace {

// Three tests drive FramesFileText and ParseFramesFile on text held in memory: a round trip, the
// older header, and a table of refusals. They share this header line, whose rows have ten fields;
// rows under the older header have nine. The second argument of ParseFramesFile only needs to be a
// name here, since it comes back as the prefix of each error message.
const std::string HEADER_LINE = std::string(FRAMES_FILE_HEADER) + "\n";

TEST(FramesFile, WrittenFramesReadBackAsTheyWere) {
    // The values sit on the edges the parser must accept: the last stage, 47, a frame whose four
    // times are all 2000, and a start at exactly the 2000 where the frame above returned. A device
    // time of 0 stands beside an absent one, and the first two frames leave the shown flag to its
    // default.
    std::vector<TracedFrame> frames = {
        {1, 0, 0, 1000, 0, 40, 90, 150, 12},
        {1, 0, 100, 500, 200, 1200, 1300, 2000, std::nullopt},
        {2, 47, 2147483600, 0, 2000, 2000, 2000, 2000, 0, false},
    };
    const std::string text = FramesFileText(frames);
    // Pinning the exact text catches a format change that writer and parser share, which the round
    // trip alone would pass. An absent device time is an empty field, so it stays distinct from 0.
    EXPECT_EQ(text, HEADER_LINE +
                        "1,0,0,1000,0,40,90,150,12,1\n1,0,100,500,200,1200,1300,2000,,1\n"
                        "2,47,2147483600,0,2000,2000,2000,2000,0,0\n");
    EXPECT_EQ(ParseFramesFile(text, "f.csv"), frames);
    // A header with no rows is a valid file of no frames, whereas wholly empty text is refused.
    EXPECT_TRUE(ParseFramesFile(HEADER_LINE, "f.csv").empty());
}

// Files written before the shown column read on, every frame shown; under the newer header the column
// says which presents showed nothing.
TEST(FramesFile, TheOlderHeaderReadsWithEveryFrameShown) {
    // The second row's closing comma makes an empty ninth field, so its device time is absent but
    // the field count still holds.
    const std::string rows = "1,0,0,1000,0,40,90,150,12\n1,0,100,500,200,1200,1300,2000,\n";
    const std::vector<TracedFrame> older =
        ParseFramesFile(std::string(FRAMES_FILE_HEADER_WITHOUT_SHOWN) + "\n" + rows, "old.csv");
    const std::vector<TracedFrame> expected = {{1, 0, 0, 1000, 0, 40, 90, 150, 12, true},
                                               {1, 0, 100, 500, 200, 1200, 1300, 2000, std::nullopt, true}};
    EXPECT_EQ(older, expected);
    const std::vector<TracedFrame> newer = ParseFramesFile(
        HEADER_LINE + "1,0,0,1000,0,40,90,150,12,0\n1,0,100,500,200,1200,1300,2000,,1\n", "new.csv");
    ASSERT_EQ(newer.size(), 2u);
    EXPECT_FALSE(newer[0].shown);
    EXPECT_TRUE(newer[1].shown);
}

TEST(FramesFile, RefusesAnythingElseNamingTheLine) {
    const std::string good = "1,0,0,1000,0,40,90,150,12,1\n";
    const std::string older = std::string(FRAMES_FILE_HEADER_WITHOUT_SHOWN) + "\n";
    // Limits can come from neighbouring values: present_called_ns 30 fails against submitted_ns
    // 40, and a start of 149 fails against the 150 above it. A carriage return stays in the row's
    // last field, so the fault names shown under the newer header and device_ns under the older.
    const std::pair<std::string, std::string> cases[] = {
        {"", "f.csv: line 1: empty: not a frames file"},
        {"sequence,stage\n", "f.csv: line 1: not a frames file: the first line is not"},
        {HEADER_LINE + good + "1,0,0,1000,160,170,180,190,1,1",
         "f.csv: line 3: the line is not ended by a line feed"},
        {HEADER_LINE + "1,0,0,1000,0,40,90,150,12\n", "f.csv: line 2: not 10 comma-separated fields"},
        {HEADER_LINE + "1,0,0,1000,0,40,90,150,12,1,5\n", "f.csv: line 2: not 10 comma-separated fields"},
        {older + good, "f.csv: line 2: not 9 comma-separated fields"},
        {HEADER_LINE + "3,0,0,1000,0,40,90,150,12,1\n",
         "f.csv: line 2: sequence \"3\" is not an integer from 1 to 2"},
        {HEADER_LINE + "1,48,0,1000,0,40,90,150,12,1\n",
         "f.csv: line 2: stage \"48\" is not an integer from 0 to 47"},
        {HEADER_LINE + "1,0,-100,1000,0,40,90,150,12,1\n",
         "f.csv: line 2: sprites \"-100\" is not an integer"},
        {HEADER_LINE + "1,0,0,1001,0,40,90,150,12,1\n",
         "f.csv: line 2: frame_rate \"1001\" is not an integer from 0 to 1000"},
        {HEADER_LINE + "1,0,0,1000,0,4x,90,150,12,1\n",
         "f.csv: line 2: submitted_ns \"4x\" is not an integer"},
        {HEADER_LINE + "1,0,0,1000,0,40,30,150,12,1\n",
         "f.csv: line 2: present_called_ns \"30\" is not an integer from 40"},
        {HEADER_LINE + "1,0,0,1000,0,40,90,80,12,1\n",
         "f.csv: line 2: present_returned_ns \"80\" is not an integer from 90"},
        {HEADER_LINE + "1,0,0,1000,0,40,90,150,-1,1\n", "f.csv: line 2: device_ns \"-1\" is not an integer"},
        {HEADER_LINE + "1,0,0,1000,0,40,90,150, 12,1\n",
         "f.csv: line 2: device_ns \" 12\" is not an integer"},
        {HEADER_LINE + "1,0,0,1000,0,40,90,150,12,2\n",
         "f.csv: line 2: shown \"2\" is not an integer from 0 to 1"},
        {HEADER_LINE + "1,0,0,1000,0,40,90,150,12,\n",
         "f.csv: line 2: shown \"\" is not an integer from 0 to 1"},
        {HEADER_LINE + good + "1,0,100,1000,149,160,170,180,,1\n",
         "f.csv: line 3: the frame starts before the one above it returned from its present"},
        {HEADER_LINE + "2,0,0,1000,0,40,90,150,12,1\n1,0,0,1000,200,240,290,350,12,1\n",
         "f.csv: line 3: sequence 2 followed by sequence 1"},
        {HEADER_LINE + "1,0,0,1000,0,40,90,150,12,1\r\n", "f.csv: line 2: shown \"1\r\" is not an integer"},
        {older + "1,0,0,1000,0,40,90,150,12\r\n", "f.csv: line 2: device_ns \"12\r\" is not an integer"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseFramesFile(text, "f.csv");
            // This failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const InputError& error) {
            // Only the start of the message is compared, so an expected text may stop before the
            // range.
            EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u)
                << error.what() << "\nexpected: " << message;
        }
    }
}

}  // namespace
