// Random numbers, handles and the report stream.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "platform/services/handle_table.h"
#include "platform/services/random.h"
#include "platform/services/text_stream.h"
#include "tests/support/test_files.h"

namespace {

TEST(Random, FixedSeedGivesThePcg32ReferenceSequence) {
    // Computed with an independent Python transcription of PCG32 (XSH RR), itself checked against
    // the pcg32 demo's published output for seed 42, stream 54.
    Random random;
    const std::uint32_t expected[] = {0x152ca78d, 0x027c6003, 0xcb07bbf3, 0xf98befee, 0x1cd777e3, 0xa4e29590};
    for (std::uint32_t value : expected) EXPECT_EQ(random.NextU32(), value);
}

TEST(Random, RangeMapsByRejectionOntoTheClosedRange) {
    // Same independent transcription: the first draws of a fresh generator for these ranges in turn.
    Random random;
    EXPECT_EQ(random.Range(0, 1), 1);
    EXPECT_EQ(random.Range(0, 2), 0);
    EXPECT_EQ(random.Range(1, 360), 236);
    EXPECT_EQ(random.Range(250, 350), 308);
    EXPECT_EQ(random.Range(250, 550), 445);
    EXPECT_EQ(random.Range(1, 255), 174);
    EXPECT_EQ(random.Range(5, -5), -2);  // bounds swapped
    EXPECT_EQ(random.Range(7, 7), 7);

    // The full 32-bit span needs no mapping: lo plus the raw draw, 0x80000000 + 0x152ca78d.
    Random fresh;
    EXPECT_EQ(fresh.Range(INT32_MIN, INT32_MAX), static_cast<std::int32_t>(0x952ca78du));

    // A span of 3,000,000,001 rejects draws below 1,294,967,295 (about 30 %): the first of these
    // took two redraws, the third and fifth one each; each redraw is a fresh draw, tested again.
    Random wide;
    const std::int32_t expectedWide[] = {-1093718286, -313302291, 1266312848,  213261421,
                                         -1414465508, -622419636, -1317399696, -941568445};
    for (std::int32_t value : expectedWide) EXPECT_EQ(wide.Range(-1500000000, 1500000000), value);
}

TEST(Random, EveryValueOfASmallRangeComesUpEvenly) {
    Random random;
    std::map<std::int32_t, int> seen;
    for (int i = 0; i < 90000; ++i) seen[random.Range(0, 2)] += 1;
    ASSERT_EQ(seen.size(), 3u);
    for (auto [value, count] : seen) EXPECT_NEAR(count, 30000, 600) << value;  // > 5 standard deviations

    std::int32_t lowest = 1000, highest = -1000;
    for (int i = 0; i < 20000; ++i) {
        const std::int32_t v = random.Range(1, 360);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 360);
}

struct Thing {
    static constexpr const char* KIND_NAME = "thing";
    int value;
};
struct Other {
    static constexpr const char* KIND_NAME = "other";
};

TEST(HandleTable, ResolvesWithATypeCheckAtEveryUse) {
    HandleTable table;
    const Handle a = table.Add(std::make_unique<Thing>(Thing{7}));
    const Handle b = table.Add(std::make_unique<Other>());
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(table.Get<Thing>(a).value, 7);
    EXPECT_THROW(table.Get<Thing>(b), PlatformError);
    EXPECT_THROW(table.Get<Thing>(0), PlatformError);
    EXPECT_THROW(table.Get<Thing>(3), PlatformError);
    EXPECT_THROW(table.Get<Thing>(-1), PlatformError);
    table.Remove<Thing>(a);
    EXPECT_THROW(table.Get<Thing>(a), PlatformError);
    try {
        table.Get<Thing>(b);
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "handle 2 does not name a thing");
    }
}

TEST(TStream, WritesLowBytesAndCrLfInBinary) {
    const auto folder = ScratchFolder();
    TStream stream((folder / "out.txt").string());
    stream.WriteLine("a\tb");
    stream.WriteLine("");
    stream.WriteLine("x\ny");  // nothing is translated
    stream.Close();
    EXPECT_EQ(ReadBytes(folder / "out.txt"), std::string("a\tb\r\n\r\nx\ny\r\n"));
}

TEST(TStream, ReplacesAnExistingFileAndEachLineIsOnDiskAtOnce) {
    const auto folder = ScratchFolder();
    const auto path = folder / "out.txt";
    { std::ofstream(path) << "old contents that are longer"; }
    TStream stream(path.string());
    stream.WriteLine("new");
    EXPECT_EQ(ReadBytes(path), "new\r\n");  // flushed before Close
    stream.Close();
}

TEST(TStream, FailuresNameTheFileAndTheReason) {
    const auto folder = ScratchFolder();
    try {
        TStream stream((folder / "missing" / "out.txt").string());
        FAIL() << "opened a file in a missing folder";
    } catch (const PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot create report \""), std::string::npos) << e.what();
    }
    EXPECT_THROW(TStream(folder.string()), PlatformError);  // a directory

    if (std::filesystem::exists("/dev/full")) {
        TStream full("/dev/full");
        full.WriteLine("x");
        try {
            full.Close();
            FAIL() << "a failed write was not reported";
        } catch (const PlatformError& e) {
            EXPECT_EQ(std::string(e.what()), "cannot write report \"/dev/full\": No space left on device");
        }
    }
}

}  // namespace
