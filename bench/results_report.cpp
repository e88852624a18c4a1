/*
 * Formats the report from the line lists in report_layout.h and the global result tables.
 * WriteResultTables reads those tables as they stand, so it has to run before ClearResults begins
 * the next sequence.
 */
#include "bench/results_report.h"

#include <string_view>

#include "bench/bench_state.h"
#include "bench/report_layout.h"

namespace {

using namespace report_layout;

std::string TableText(std::string_view text) { return std::string(TABLE_INDENT) + std::string(text); }

// The tab, the prefix, the cells of `line.cellCount` even stages from `line.firstStage` joined by the
// separator, the suffix.
std::string ResultRow(const report_layout::TableLine& line) {
    const ResultTable& table = line.threshold == Threshold::Fps50 ? results50 : results30;
    std::string row = TableText(line.text);
    for (int cell = 0; cell < line.cellCount; ++cell) {
        if (cell > 0) row += CELL_SEPARATOR;
        // Odd stages are stepped over: firstStage 10 with five cells reads entries 10, 12, 14, 16
        // and 18.
        row += RightAlign8(table[line.firstStage + 2 * cell]);
    }
    row += line.suffix;
    return row;
}

}  // namespace

std::string RightAlign8(std::int32_t value) {
    const std::string padded = "        " + std::to_string(value);
    // The eight leading spaces keep this start index positive: 1200 is padded to 12 characters,
    // and the last 8 are four spaces and the digits.
    return padded.substr(padded.size() - CELL_WIDTH);
}

void WriteHeaderBlock(Platform& platform, Handle reportFile, std::int32_t testNumber) {
    if (testNumber == 1) {
        for (std::string_view line : HEADER_ONE) platform.WriteLine(reportFile, line);
    } else {
        for (std::string_view line : HEADER_TWO) platform.WriteLine(reportFile, line);
    }
}

void WriteResultTables(Platform& platform, Handle reportFile) {
    for (const report_layout::TableLine& line : TABLE_LINES)
        platform.WriteLine(reportFile, line.cellCount == 0 ? TableText(line.text) : ResultRow(line));
}
