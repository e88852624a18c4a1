// The report's cells and its bytes on disk, against lines written out by hand.
#include <gtest/gtest.h>

#include "bench/bench_state.h"
#include "bench/results_report.h"
#include "tests/support/recording_platform.h"
#include "tests/bench/report_lines.h"
#include "tests/support/test_files.h"

namespace {

// Checks the report at three levels: the eight-character cell, a whole report compared byte for
// byte with hand-written lines, and the width of the table lines taken from recorded calls. The
// report tests write through a RecordingPlatform into a scratch folder. Their input is the shared
// arrays results50 and results30, so each of them fills both before writing.
TEST(RightAlign8, PadsToEightAndKeepsTheLastEightCharacters) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "       0"},         {100, "     100"},         {2500, "    2500"}, {12345678, "12345678"},
        {123456789, "23456789"}, {-42, "     -42"},         {2147483647, "47483647"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(RightAlign8(value), text) << value;
}

TEST(ResultsReport, HeaderAndTablesOfOneSequenceAsBytes) {
    const auto folder = ScratchFolder();
    RecordingPlatform platform;
    platform.streamFolder = folder.string();
    results50.fill(0);
    results30.fill(0);
    results50[0] = 100;        // five spaces and 100
    results30[0] = 2500;
    // A size row g shows the even entries 10g to 10g + 8, so column c is entry 10g + 2c: 18 = 10 +
    // 2 * 4 is the fifth cell of group 1, which is rows[2] below.
    results50[18] = 1;         // last cell of the 16->64 row
    results30[38] = 99999999;  // eight digits fill the cell
    // Entry 46 = 40 + 2 * 3 is the fourth collision cell, in rows[9].
    results30[46] = 123456789; // nine digits lose the first
    results50[1] = 555;        // odd entries and 48.. are never printed
    results50[48] = 777;

    const Handle report = platform.OpenWriteStream("report.txt");
    WriteHeaderBlock(platform, report, 1);
    WriteResultTables(platform, report);
    WriteHeaderBlock(platform, report, 2);
    // Closed before the file is read back, so no output is still held in the stream.
    platform.Close(report);

    using namespace report_lines;
    std::vector<std::string> rows = ZERO_ROWS;
    rows[0] = "|16->32  | 50 fps   |      100 |        0 |        0 |        0 |        0 |";
    rows[1] = "|16->32  | 30 fps   |     2500 |        0 |        0 |        0 |        0 |";
    rows[2] = "|16->64  | 50 fps   |        0 |        0 |        0 |        0 |        1 |";
    rows[7] = "|16->256 | 30 fps   |        0 |        0 |        0 |        0 | 99999999 |";
    rows[9] = "| 30 fps            |        0 |        0 |        0 | 23456789 |          |";
    const std::string expected = Bytes(Join({HeaderOne(), Tables(rows), HeaderTwo()}));
    EXPECT_EQ(ReadBytes(folder / "report.txt"), expected);
}

TEST(ResultsReport, EveryTableLineIs76CharactersAfterItsTab) {
    const auto folder = ScratchFolder();
    RecordingPlatform platform;
    platform.streamFolder = folder.string();
    // With its sign this value fills the eight characters exactly, while 2147483647 below has ten
    // digits and must be cut to keep the columns in line.
    results50.fill(-1234567);
    results30.fill(2147483647);
    const Handle report = platform.OpenWriteStream("report.txt");
    WriteResultTables(platform, report);
    platform.Close(report);
    int lines = 0;
    for (const PlatformCall& call : platform.calls) {
        if (call.kind != CallKind::WriteLine) continue;
        ++lines;
        ASSERT_EQ(call.text.size(), 77u) << call.text;
        EXPECT_EQ(call.text[0], '\t');
    }
    EXPECT_EQ(lines, 21);
}

}  // namespace
