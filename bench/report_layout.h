// The report's layout in one place: the body's writer (results_report.cpp) produces it and the results
// companion's reader checks every byte against it, so a change here changes both.
//
// A report is 56 lines, each ended by CR LF: header one (9 lines), sequence 1's tables (21), header two
// (5), sequence 2's tables (21). Table lines start with a tab. A row of cells is a prefix, the cells
// (each a count right-aligned in 8 characters) joined by " | ", and a suffix.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/services/text_stream.h"

namespace report_layout {

// The stream's own, which WriteLine adds to every line.
inline constexpr std::string_view LINE_END = TStream::LINE_END;
inline constexpr std::string_view TABLE_INDENT = "\t";
inline constexpr std::string_view CELL_SEPARATOR = " | ";
inline constexpr int CELL_WIDTH = 8;

inline constexpr std::string_view RULE =
    "|--------------------------------------------------------------------------|";
inline constexpr std::string_view TITLE =
    "|  Morvelli's Tarnwick Speed/Stress Tests                                  |";
inline constexpr std::string_view TEST_ONE =
    "|  Test One : Graphics                                                     |";
inline constexpr std::string_view TEST_TWO =
    "|  Test Two : Graphics with really big loop slowing things down            |";
inline constexpr std::string_view TABLE_HEAD =
    "| Size   | FPS Lock |  Masked  |  Masked* | Additive | Additive*| Add/Sub* |";
inline constexpr std::string_view COLLISION_HEAD =
    "| Collision Tests   |  16->32  |  16->64  |  16->128 |  16->256 |          |";

// Written when sequence 1 starts and when sequence 2 starts.
inline constexpr std::array<std::string_view, 9> HEADER_ONE = {"", RULE, TITLE, RULE, "", "", RULE, TEST_ONE, RULE};
inline constexpr std::array<std::string_view, 5> HEADER_TWO = {"", "", RULE, TEST_TWO, RULE};

// The columns of the size table and of the collision table.
inline constexpr int MODE_COUNT = 5;
inline constexpr int SIZE_GROUP_COUNT = 4;
inline constexpr std::array<std::string_view, MODE_COUNT> MODE_NAMES = {"Masked", "Masked*", "Additive", "Additive*",
                                                                       "Add/Sub*"};
inline constexpr std::array<std::string_view, SIZE_GROUP_COUNT> SIZE_GROUP_NAMES = {"16->32", "16->64", "16->128",
                                                                                   "16->256"};
// The stage whose counts a size group's first column holds; the modes follow every second stage.
inline constexpr std::array<std::int32_t, SIZE_GROUP_COUNT> SIZE_GROUP_FIRST_STAGE = {0, 10, 20, 30};
inline constexpr std::int32_t COLLISION_FIRST_STAGE = 40;

// Which threshold's counts a row shows.
enum class Threshold { None, Fps50, Fps30 };

// One line of the tables block (without its leading tab): fixed text when cellCount is 0, otherwise
// `text` is the prefix of a row of cellCount cells from the even stages starting at firstStage.
struct TableLine {
    std::string_view text;
    Threshold threshold = Threshold::None;
    std::int32_t firstStage = 0;
    int cellCount = 0;
    std::string_view suffix;
};

inline constexpr TableLine Fixed(std::string_view text) { return {text, Threshold::None, 0, 0, {}}; }

inline constexpr std::string_view SIZE_ROW_SUFFIX = " |";
inline constexpr std::string_view COLLISION_ROW_SUFFIX = " |          |";

inline constexpr std::array<TableLine, 21> TABLE_LINES = {{
    Fixed(RULE),
    Fixed(TABLE_HEAD),
    Fixed(RULE),
    {"|16->32  | 50 fps   | ", Threshold::Fps50, 0, MODE_COUNT, SIZE_ROW_SUFFIX},
    {"|16->32  | 30 fps   | ", Threshold::Fps30, 0, MODE_COUNT, SIZE_ROW_SUFFIX},
    Fixed(RULE),
    {"|16->64  | 50 fps   | ", Threshold::Fps50, 10, MODE_COUNT, SIZE_ROW_SUFFIX},
    {"|16->64  | 30 fps   | ", Threshold::Fps30, 10, MODE_COUNT, SIZE_ROW_SUFFIX},
    Fixed(RULE),
    {"|16->128 | 50 fps   | ", Threshold::Fps50, 20, MODE_COUNT, SIZE_ROW_SUFFIX},
    {"|16->128 | 30 fps   | ", Threshold::Fps30, 20, MODE_COUNT, SIZE_ROW_SUFFIX},
    Fixed(RULE),
    {"|16->256 | 50 fps   | ", Threshold::Fps50, 30, MODE_COUNT, SIZE_ROW_SUFFIX},
    {"|16->256 | 30 fps   | ", Threshold::Fps30, 30, MODE_COUNT, SIZE_ROW_SUFFIX},
    Fixed(RULE),
    Fixed(RULE),
    Fixed(COLLISION_HEAD),
    Fixed(RULE),
    {"| 50 fps            | ", Threshold::Fps50, COLLISION_FIRST_STAGE, SIZE_GROUP_COUNT, COLLISION_ROW_SUFFIX},
    {"| 30 fps            | ", Threshold::Fps30, COLLISION_FIRST_STAGE, SIZE_GROUP_COUNT, COLLISION_ROW_SUFFIX},
    Fixed(RULE),
}};

inline constexpr int REPORT_LINE_COUNT =
    static_cast<int>(HEADER_ONE.size() + TABLE_LINES.size() + HEADER_TWO.size() + TABLE_LINES.size());
// The line (1-based) after which sequence 1's tables are complete.
inline constexpr int SEQUENCE_ONE_LAST_LINE = static_cast<int>(HEADER_ONE.size() + TABLE_LINES.size());

// Characters of a table line after its tab: all 76, rows included.
inline constexpr std::size_t TableLineWidth(const TableLine& line) {
    if (line.cellCount == 0) return line.text.size();
    return line.text.size() + static_cast<std::size_t>(line.cellCount) * CELL_WIDTH +
           static_cast<std::size_t>(line.cellCount - 1) * CELL_SEPARATOR.size() + line.suffix.size();
}

// Bytes of a complete report.
inline constexpr std::size_t ReportByteCount() {
    std::size_t bytes = 0;
    for (std::string_view line : HEADER_ONE) bytes += line.size() + LINE_END.size();
    for (std::string_view line : HEADER_TWO) bytes += line.size() + LINE_END.size();
    for (const TableLine& line : TABLE_LINES) bytes += 2 * (TABLE_INDENT.size() + TableLineWidth(line) + LINE_END.size());
    return bytes;
}

}  // namespace report_layout
