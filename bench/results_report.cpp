#include "bench/results_report.h"

#include <string_view>

#include "bench/bench_state.h"

namespace {

constexpr std::string_view RULE = "|--------------------------------------------------------------------------|";
constexpr std::string_view TITLE = "|  Morvelli's Tarnwick Speed/Stress Tests                                  |";
constexpr std::string_view TEST_ONE = "|  Test One : Graphics                                                     |";
constexpr std::string_view TEST_TWO = "|  Test Two : Graphics with really big loop slowing things down            |";
constexpr std::string_view TABLE_HEAD = "| Size   | FPS Lock |  Masked  |  Masked* | Additive | Additive*| Add/Sub* |";
constexpr std::string_view COLLISION_HEAD =
    "| Collision Tests   |  16->32  |  16->64  |  16->128 |  16->256 |          |";

struct SizeGroup {
    std::string_view prefix50;
    std::string_view prefix30;
    std::int32_t firstStage;
};
constexpr SizeGroup SIZE_GROUPS[] = {
    {"|16->32  | 50 fps   | ", "|16->32  | 30 fps   | ", 0},
    {"|16->64  | 50 fps   | ", "|16->64  | 30 fps   | ", 10},
    {"|16->128 | 50 fps   | ", "|16->128 | 30 fps   | ", 20},
    {"|16->256 | 50 fps   | ", "|16->256 | 30 fps   | ", 30},
};

std::string TableLine(std::string_view text) { return "\t" + std::string(text); }

// A tab, the prefix, the cells of `count` even stages from `firstStage` joined by " | ", the suffix.
std::string ResultRow(std::string_view prefix, const ResultTable& table, std::int32_t firstStage, int count,
                      std::string_view suffix) {
    std::string row = TableLine(prefix);
    for (int cell = 0; cell < count; ++cell) {
        if (cell > 0) row += " | ";
        row += RightAlign8(table[firstStage + 2 * cell]);
    }
    row += suffix;
    return row;
}

}  // namespace

std::string RightAlign8(std::int32_t value) {
    const std::string padded = "        " + std::to_string(value);
    return padded.substr(padded.size() - 8);
}

void WriteHeaderBlock(Platform& platform, Handle reportFile, std::int32_t testNumber) {
    if (testNumber == 1) {
        for (std::string_view line : {std::string_view(), std::string_view(RULE), TITLE, RULE, std::string_view(),
                                      std::string_view(), RULE, TEST_ONE, RULE})
            platform.WriteLine(reportFile, line);
    } else {
        for (std::string_view line : {std::string_view(), std::string_view(), RULE, TEST_TWO, RULE})
            platform.WriteLine(reportFile, line);
    }
}

void WriteResultTables(Platform& platform, Handle reportFile) {
    const std::string tableRule = TableLine(RULE);
    platform.WriteLine(reportFile, tableRule);
    platform.WriteLine(reportFile, TableLine(TABLE_HEAD));
    for (const SizeGroup& group : SIZE_GROUPS) {
        platform.WriteLine(reportFile, tableRule);
        platform.WriteLine(reportFile, ResultRow(group.prefix50, results50, group.firstStage, 5, " |"));
        platform.WriteLine(reportFile, ResultRow(group.prefix30, results30, group.firstStage, 5, " |"));
    }
    platform.WriteLine(reportFile, tableRule);
    platform.WriteLine(reportFile, tableRule);
    platform.WriteLine(reportFile, TableLine(COLLISION_HEAD));
    platform.WriteLine(reportFile, tableRule);
    platform.WriteLine(reportFile, ResultRow("| 50 fps            | ", results50, 40, 4, " |          |"));
    platform.WriteLine(reportFile, ResultRow("| 30 fps            | ", results30, 40, 4, " |          |"));
    platform.WriteLine(reportFile, tableRule);
}
