// The strict reader against the real writer (round trip) and against reports broken one way each.
#include <gtest/gtest.h>

#include <functional>

#include "bench/bench_state.h"
#include "bench/results_report.h"
#include "results/core/report_reader.h"
#include "tests/support/recording_platform.h"
#include "tests/bench/report_lines.h"
#include "tests/support/test_files.h"

namespace {

// Cells in the report's column order: stage 2k holds cell k (sizes 16->32 .. 16->256 with five modes
// each, then the four collision stages).
SequenceTables FromStages(const ResultTable& at50, const ResultTable& at30) {
    // A run fills only the even stages, so the odd entries of both arrays are never looked at.
    // Cell 7 comes from stage 14 and cell 23, the last, from stage 46.
    SequenceTables tables;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        tables.fps50[static_cast<std::size_t>(cell)] = at50[static_cast<std::size_t>(2 * cell)];
        tables.fps30[static_cast<std::size_t>(cell)] = at30[static_cast<std::size_t>(2 * cell)];
    }
    return tables;
}

// Writes a whole report through the body's writer and the real report stream, as a run does.
std::string WriteReport(const std::function<void(int sequence)>& fill, ReportTables& expected) {
    // Returns the report's bytes and leaves in `expected` what they should parse to. The
    // expectation is taken from the result arrays, never from the text, so a mistake in the writer
    // cannot hide itself.
    const auto folder = ScratchFolder();
    RecordingPlatform platform;
    platform.streamFolder = folder.string();
    // The name is relative to streamFolder, which is why the same folder is used to read the file
    // back below.
    const Handle report = platform.OpenWriteStream("report.txt");
    for (int sequence = 1; sequence <= 2; ++sequence) {
        WriteHeaderBlock(platform, report, sequence);
        // Both arrays are shared state that outlives a sequence and a test. Without clearing them,
        // stages that `fill` leaves alone would carry counts over from earlier, and the shortened
        // run would not read as zeros.
        results50.fill(0);
        results30.fill(0);
        fill(sequence);
        // Taken inside the loop because the next sequence clears the arrays. The index is one less
        // than the sequence number, which starts at 1.
        expected.sequences[static_cast<std::size_t>(sequence - 1)] = FromStages(results50, results30);
        WriteResultTables(platform, report);
    }
    // The stream is closed before the file is read, so that nothing written is still held back.
    platform.Close(report);
    return ReadBytes(folder / "report.txt");
}

TEST(ReportRoundTrip, CompleteRunReadsBackCellForCell) {
    ReportTables expected;
    const std::string bytes = WriteReport(
        [](int sequence) {
            for (int stage = 0; stage < 48; stage += 2) {
                // Within a sequence no two cells share a count, so a swapped row, column or frame
                // rate shows up. In sequence 1 the 50 fps counts are odd multiples of 100 (100,
                // 300, ...) and the 30 fps counts even ones (400, 600, ...).
                results50[static_cast<std::size_t>(stage)] = 100 * (stage + 1) * sequence;
                results30[static_cast<std::size_t>(stage)] = 100 * (stage + 3) * sequence + 100;
            }
        },
        expected);
    const ReportParse parse = ParseReport(bytes);
    ASSERT_TRUE(parse.Valid()) << parse.errorLine << ": " << parse.error;
    EXPECT_EQ(parse.completeSequences, 2);
    EXPECT_EQ(parse.tables, expected);
    // Spot checks written out by hand: 16->64 Additive is stage 14, collision 16->256 is stage 46.
    EXPECT_EQ(parse.tables.sequences[0].fps50[7], 1500);
    EXPECT_EQ(parse.tables.sequences[1].fps30[23], 2 * 100 * 49 + 100);
}

TEST(ReportRoundTrip, EscapeShortenedRunReadsAsZeroCells) {
    ReportTables expected;
    // Escape in the third stage of sequence 1 and at once in sequence 2: everything after is 0.
    const std::string bytes = WriteReport(
        [](int sequence) {
            // Sequence 2 sets nothing and relies on the arrays having been cleared before the
            // call.
            if (sequence == 1) {
                results50[0] = 8100;
                results30[0] = 13100;
                results50[2] = 9100;
                results30[2] = 14800;
            }
        },
        expected);
    const ReportParse parse = ParseReport(bytes);
    ASSERT_TRUE(parse.Valid()) << parse.error;
    EXPECT_EQ(parse.tables, expected);
    // Stage 2 is cell 1, the second mode of 16->32.
    EXPECT_EQ(parse.tables.sequences[0].fps30[1], 14800);
    EXPECT_EQ(parse.tables.sequences[1], SequenceTables{});
}

TEST(ReportRoundTrip, EightDigitCellsAndTheLastEightDigitsOfLongerCounts) {
    ReportTables expected;
    const std::string bytes = WriteReport(
        [](int) {
            // Eight digits fill a cell completely, with no padding left. Stage 38 below is cell
            // 19, the last mode of 16->256, and stage 46 is the last collision cell. The sequence
            // number is ignored, so both sequences hold the same counts.
            results50[0] = 12345678;
            results30[0] = 99999999;
            results30[38] = 10000000;
            results50[46] = 100000000;  // written as "00000000"
        },
        expected);
    const ReportParse parse = ParseReport(bytes);
    ASSERT_TRUE(parse.Valid()) << parse.error;
    EXPECT_EQ(parse.tables.sequences[0].fps50[0], 12345678);
    EXPECT_EQ(parse.tables.sequences[0].fps30[0], 99999999);
    EXPECT_EQ(parse.tables.sequences[1].fps30[19], 10000000);
    // A count of nine digits keeps its last eight: what the report says, not what was counted.
    EXPECT_EQ(parse.tables.sequences[1].fps50[23], 0);
    // `expected` was copied from the arrays and still holds 100000000 in this cell. It is set to
    // what the text can carry before the whole tables are compared.
    expected.sequences[0].fps50[23] = expected.sequences[1].fps50[23] = 0;
    EXPECT_EQ(parse.tables, expected);
}

// A valid report of zero cells, by hand from the layout, to break one way per case.
std::string ZeroReport() {
    using namespace report_lines;
    return Bytes(Join({HeaderOne(), Tables(ZERO_ROWS), HeaderTwo(), Tables(ZERO_ROWS)}));
}

// Lines count from 1, and the line's own "\r\n" stays in place, so `text` comes without one. The
// line must exist: the searches do not check for a missing line end.
std::string ReplaceLine(std::string bytes, int line, const std::string& text) {
    std::size_t at = 0;
    for (int i = 1; i < line; ++i) at = bytes.find("\r\n", at) + 2;
    const std::size_t end = bytes.find("\r\n", at);
    return bytes.replace(at, end - at, text);
}

std::string FirstLines(const std::string& bytes, int lines) {
    std::size_t at = 0;
    for (int i = 0; i < lines; ++i) at = bytes.find("\r\n", at) + 2;
    return bytes.substr(0, at);
}

// `edit` receives its own copy of the valid report and returns the broken one. `line` is the
// expected errorLine, counted from 1, with 0 for a file that has no lines. `reason` needs to be
// only a part of the message.
struct Malformed {
    const char* name;
    std::function<std::string(std::string)> edit;
    int line;
    const char* reason;
};

TEST(ReportReader, RefusesEveryMalformedReportWithItsOwnReason) {
    const std::string row13 = "\t|16->32  | 50 fps   |        0 |        0 |        0 |        0 |        0 |";
    auto cell1 = [&](const std::string& cell) {
        std::string line = row13;
        // The first cell's eight characters start at offset 23: a tab, the size and frame rate
        // columns with their bars, and one space come before it. `cell` must be eight characters
        // long too, or the rest of the row shifts and another check answers.
        return line.replace(23, 8, cell);
    };
    const Malformed cases[] = {
        {"empty file", [](std::string) { return std::string(); }, 0, "empty file"},
        {"not a report", [](std::string) { return std::string("hello\r\n"); }, 1, "expected an empty line"},
        {"a PNG", [](std::string) { return std::string("\x89PNG\r\n\x1a\n", 8); }, 1, "expected an empty line"},
        {"LF line ends", [](std::string b) {
             // Every CR goes, so the very first line already ends wrongly. The next case removes a
             // single CR further down and must be reported at that line instead.
             std::string out;
             for (char c : b) if (c != '\r') out += c;
             return out;
         }, 1, "LF alone"},
        {"LF on one line", [](std::string b) { return b.erase(b.find("\r\n", 200), 1); }, 4, "LF alone"},
        {"truncated after 40 lines", [](std::string b) { return FirstLines(b, 40); }, 41, "ends after 40 of 56"},
        {"cut in a line", [](std::string b) { return FirstLines(b, 12) + "\t|16->32  | 50"; }, 13, "cut short"},
        {"a line too many", [](std::string b) { return b + "\r\n"; }, 57, "text after the end"},
        {"huge", [](std::string b) { return b + std::string(100000, 'x'); }, 57, "text after the end"},
        {"huge line", [&](std::string b) { return FirstLines(b, 12) + row13 + std::string(5000, ' '); }, 13,
         "exceeds a report's 4030 bytes"},
        {"long line", [&](std::string b) { return ReplaceLine(b, 13, row13 + std::string(500, ' ')); }, 13,
         "end with \" |\""},
        {"edited title", [](std::string b) { return ReplaceLine(b, 3, "|  Other Tests|"); }, 3, "expected \"|  Morvelli"},
        {"letters in a cell", [&](std::string b) { return ReplaceLine(b, 13, cell1("   12a0 ")); }, 13, "cell 1"},
        {"left-aligned cell", [&](std::string b) { return ReplaceLine(b, 13, cell1("100     ")); }, 13, "cell 1"},
        {"leading zero", [&](std::string b) { return ReplaceLine(b, 13, cell1("    0100")); }, 13, "cell 1"},
        {"negative count", [&](std::string b) { return ReplaceLine(b, 13, cell1("     -42")); }, 13, "cell 1"},
        {"space inside a count", [&](std::string b) { return ReplaceLine(b, 13, cell1("   1 00 ")); }, 13, "cell 1"},
        {"blank cell", [&](std::string b) { return ReplaceLine(b, 13, cell1("        ")); }, 13, "cell 1"},
        {"nine-character cell", [&](std::string b) {
             // The first eight characters of the wide cell read as "      10", a proper count. The
             // fault therefore surfaces only at the separator, where the last "0" stands.
             return ReplaceLine(b, 13, "\t|16->32  | 50 fps   |       100 |        0 |        0 |        0 |        0 |");
         }, 13, "expected \" | \" after cell 1"},
        {"seven-character cell", [&](std::string b) {
             // Cell 1 is correct here. Cell 2 is a character short, so its eight characters are "
             // 0 ", which end in a space instead of a digit.
             return ReplaceLine(b, 13, "\t|16->32  | 50 fps   |      100 |       0 |        0 |        0 |        0 |");
         }, 13, "cell 2"},
        {"row without its end", [&](std::string b) { return ReplaceLine(b, 13, row13.substr(0, row13.size() - 2)); }, 13,
         "end with \" |\""},
        {"trailing space", [&](std::string b) { return ReplaceLine(b, 13, row13 + " "); }, 13, "end with \" |\""},
        {"table line without its tab", [&](std::string b) { return ReplaceLine(b, 13, row13.substr(1)); }, 13,
         "50 fps row"},
        {"rows swapped", [&](std::string b) {
             // The row is well formed in itself; only its place is wrong, since the 50 fps row has
             // to come first.
             return ReplaceLine(b, 13, "\t|16->32  | 30 fps   |        0 |        0 |        0 |        0 |        0 |");
         }, 13, "50 fps row"},
        {"stray CR", [&](std::string b) { return ReplaceLine(b, 12, "\t|----\r-----|"); }, 12, "stray CR"},
        {"collision row broken", [&](std::string b) {
             // There are four collision stages, so the fifth column must be blank. Even a zero
             // there is refused.
             return ReplaceLine(b, 28, "\t| 50 fps            |        0 |        0 |        0 |        0 |        0 |");
         }, 28, "end with \" |          |\""},
        {"second sequence's header", [&](std::string b) { return ReplaceLine(b, 34, "|  Test Three|"); }, 34, "Test Two"},
        {"NUL bytes", [](std::string b) { return ReplaceLine(b, 1, std::string(4, '\0')); }, 1, "\\x00"},
    };
    const std::string valid = ZeroReport();
    // Checked before the loop, because if the unedited report were refused, the cases could fail
    // for a reason that has nothing to do with their edits.
    ASSERT_TRUE(ParseReport(valid).Valid()) << ParseReport(valid).error;
    for (const Malformed& c : cases) {
        const ReportParse parse = ParseReport(c.edit(valid));
        EXPECT_FALSE(parse.Valid()) << c.name;
        // Line and reason are checked together, so a report refused for some other fault does not
        // pass. The case name is printed because all cases share these three checks.
        EXPECT_EQ(parse.errorLine, c.line) << c.name << ": " << parse.error;
        EXPECT_NE(parse.error.find(c.reason), std::string::npos) << c.name << ": " << parse.error;
    }
}

TEST(ReportReader, KnowsHowFarAnIncompleteReportGot) {
    const std::string valid = ZeroReport();
    const int expectations[][2] = {{0, 0}, {29, 0}, {30, 1}, {35, 1}, {55, 1}, {56, 2}};
    for (auto [lines, sequences] : expectations) {
        // Zero lines would be an empty file, which has its own case above, so a single empty line
        // is used instead.
        const ReportParse parse = ParseReport(lines ? FirstLines(valid, lines) : std::string("\r\n"));
        EXPECT_EQ(parse.completeSequences, sequences) << lines << " lines";
        EXPECT_EQ(parse.Valid(), lines == 56) << lines << " lines";
    }
}

TEST(ReportReader, FileFaultsNameTheFile) {
    const auto folder = ScratchFolder();
    auto message = [](const std::string& path) {
        // Turns the outcome into text: a call that does not throw yields "no error" and fails the
        // comparison with a readable difference.
        try {
            ReadReportFile(path);
        } catch (const InputError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message((folder / "missing.txt").string()), (folder / "missing.txt").string() + ": no such file");
    EXPECT_EQ(message(folder.string()), folder.string() + ": a folder, not a file");
    {
        // Binary mode keeps "\r\n" as written on platforms that translate line ends. The block
        // closes the stream before the file is read.
        std::ofstream out(folder / "short.txt", std::ios::binary);
        out << "\r\n";
    }
    EXPECT_EQ(message((folder / "short.txt").string()),
              (folder / "short.txt").string() + ": line 2: missing: the report ends after 1 of 56 lines");
}

}  // namespace
