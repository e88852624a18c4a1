// Report lines written out by hand from the report's layout, for comparing with written files.
#pragma once

#include <string>
#include <vector>

namespace report_lines {

// Builds the text a report file is expected to contain, as vectors of lines without terminators.
// The header blocks are fixed; Tables sets ten caller-supplied rows between fixed captions and
// rules, and ZERO_ROWS supplies ten rows to copy and edit wherever a non-zero cell is expected.
// Join strings the blocks together in file order, and Bytes comes last, turning the lines into
// file content.
inline const std::string RULE = "|--------------------------------------------------------------------------|";
// Built from RULE, so RULE must stay defined above it.
inline const std::string TAB_RULE = "\t" + RULE;

inline std::vector<std::string> HeaderOne() {
    return {"",
            RULE,
            "|  Morvelli's Tarnwick Speed/Stress Tests                                  |",
            RULE,
            "",
            "",
            RULE,
            "|  Test One : Graphics                                                     |",
            RULE};
}

inline std::vector<std::string> HeaderTwo() {
    return {"", "", RULE, "|  Test Two : Graphics with really big loop slowing things down            |", RULE};
}

// Tables whose ten rows (16->32 50, 16->32 30, ..., collision 50, collision 30) are given without
// their leading tab.
inline std::vector<std::string> Tables(const std::vector<std::string>& rows) {
    // rows needs at least ten entries, as the indexing below is unchecked. The result has 21
    // lines.
    std::vector<std::string> out = {
        TAB_RULE, "\t| Size   | FPS Lock |  Masked  |  Masked* | Additive | Additive*| Add/Sub* |"};
    // Group g takes rows 2g (50 fps) and 2g + 1 (30 fps), each pair under its own rule; group 3
    // takes rows 6 and 7.
    for (int group = 0; group < 4; ++group) {
        out.push_back(TAB_RULE);
        out.push_back("\t" + rows[2 * group]);
        out.push_back("\t" + rows[2 * group + 1]);
    }
    // Two rules in a row: the first closes the sprite table, the second opens the collision table.
    out.push_back(TAB_RULE);
    out.push_back(TAB_RULE);
    out.push_back("\t| Collision Tests   |  16->32  |  16->64  |  16->128 |  16->256 |          |");
    out.push_back(TAB_RULE);
    out.push_back("\t" + rows[8]);
    out.push_back("\t" + rows[9]);
    out.push_back(TAB_RULE);
    return out;
}

inline const std::vector<std::string> ZERO_ROWS = {
    "|16->32  | 50 fps   |        0 |        0 |        0 |        0 |        0 |",
    "|16->32  | 30 fps   |        0 |        0 |        0 |        0 |        0 |",
    "|16->64  | 50 fps   |        0 |        0 |        0 |        0 |        0 |",
    "|16->64  | 30 fps   |        0 |        0 |        0 |        0 |        0 |",
    "|16->128 | 50 fps   |        0 |        0 |        0 |        0 |        0 |",
    "|16->128 | 30 fps   |        0 |        0 |        0 |        0 |        0 |",
    "|16->256 | 50 fps   |        0 |        0 |        0 |        0 |        0 |",
    "|16->256 | 30 fps   |        0 |        0 |        0 |        0 |        0 |",
    "| 50 fps            |        0 |        0 |        0 |        0 |          |",
    "| 30 fps            |        0 |        0 |        0 |        0 |          |",
};

// Every line followed by CR LF.
inline std::string Bytes(const std::vector<std::string>& lines) {
    std::string bytes;
    // An empty line still yields its CR LF, and the last line gets one too.
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace report_lines
