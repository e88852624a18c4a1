// The strict report reader: every line checked against the report's layout, the first fault named.
#include "results/core/report_reader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "bench/report_layout.h"

namespace {

using namespace report_layout;

// The faults below are named in the line end's own characters.
static_assert(LINE_END == "\r\n");

// A line quoted for a message: printable ASCII as it is, anything else escaped, long lines cut.
std::string Quote(std::string_view text) {
    constexpr std::size_t LIMIT = 90;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < LIMIT; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            out += "\\t";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    out += text.size() > LIMIT ? "\"..." : "\"";
    return out;
}

struct Fault {
    int line;
    std::string what;
};

// One right-aligned count: spaces, then digits without a leading zero (unless the count is 0). All eight
// characters may be digits, any of them: the writer keeps the last eight digits of a longer number.
bool ParseCell(std::string_view cell, std::int32_t& value) {
    std::size_t spaces = 0;
    while (spaces < cell.size() && cell[spaces] == ' ') ++spaces;
    const std::string_view digits = cell.substr(spaces);
    if (digits.empty()) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    if (spaces > 0 && digits.size() > 1 && digits[0] == '0') return false;
    std::int32_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    value = v;
    return true;
}

// Checks a table line against its layout entry and stores its cells. Returns an empty string when the
// line is right.
std::string CheckTableLine(std::string_view line, const TableLine& layout, SequenceTables& tables) {
    const std::string expectedFixed = std::string(TABLE_INDENT) + std::string(layout.text);
    if (layout.cellCount == 0) {
        if (line == expectedFixed) return {};
        return "expected " + Quote(expectedFixed) + ", found " + Quote(line);
    }
    const std::string_view kind = layout.threshold == Threshold::Fps50 ? "50 fps" : "30 fps";
    if (line.substr(0, expectedFixed.size()) != expectedFixed)
        return "expected a " + std::string(kind) + " row starting " + Quote(expectedFixed) + ", found " + Quote(line);
    std::size_t at = expectedFixed.size();
    CellCounts& counts = layout.threshold == Threshold::Fps50 ? tables.fps50 : tables.fps30;
    const int firstCell = layout.firstStage / 2;
    for (int cell = 0; cell < layout.cellCount; ++cell) {
        if (cell > 0) {
            if (line.substr(at, CELL_SEPARATOR.size()) != CELL_SEPARATOR)
                return "column " + std::to_string(at + 1) + ": expected " + Quote(CELL_SEPARATOR) + " after cell " +
                       std::to_string(cell) + ", found " + Quote(line.substr(at, CELL_SEPARATOR.size()));
            at += CELL_SEPARATOR.size();
        }
        const std::string_view text = line.substr(at, CELL_WIDTH);
        std::int32_t value = 0;
        if (text.size() != static_cast<std::size_t>(CELL_WIDTH) || !ParseCell(text, value))
            return "cell " + std::to_string(cell + 1) + " " + Quote(text) + " is not a count right-aligned in " +
                   std::to_string(CELL_WIDTH) + " characters";
        counts[static_cast<std::size_t>(firstCell + cell)] = value;
        at += CELL_WIDTH;
    }
    const std::string_view rest = line.substr(at);
    if (rest != layout.suffix)
        return "expected the row to end with " + Quote(layout.suffix) + " after its last cell, found " + Quote(rest);
    return {};
}

}  // namespace

ReportParse ParseReport(std::string_view bytes) {
    ReportParse parse;
    const std::size_t maxBytes = ReportByteCount();
    if (bytes.empty()) {
        parse.error = "empty file, not a report";
        return parse;
    }

    std::size_t at = 0;
    int lineNumber = 0;
    int sequence = 0;     // the sequence whose tables come next
    std::size_t headerLines = 0;
    auto fail = [&](int line, std::string what) {
        parse.errorLine = line;
        parse.error = std::move(what);
        return parse;
    };

    // The expected lines in order: header one, tables, header two, tables.
    for (int block = 0; block < 4; ++block) {
        const bool isHeader = block % 2 == 0;
        const std::size_t lines = isHeader ? (block == 0 ? HEADER_ONE.size() : HEADER_TWO.size()) : TABLE_LINES.size();
        for (std::size_t i = 0; i < lines; ++i) {
            ++lineNumber;
            if (at == bytes.size())
                return fail(lineNumber, "missing: the report ends after " + std::to_string(lineNumber - 1) + " of " +
                                            std::to_string(REPORT_LINE_COUNT) + " lines");
            const std::size_t newline = bytes.find(LINE_END.back(), at);
            if (newline == std::string_view::npos) {
                // Every line before this one matched the layout, so this one starts where the layout
                // puts it and ends before maxBytes; past that, the file is too long, not cut short.
                if (bytes.size() > maxBytes)
                    return fail(lineNumber, "longer than the layout's line (the file exceeds a report's " +
                                                std::to_string(maxBytes) + " bytes)");
                return fail(lineNumber, "cut short: no CR LF at the end of " + Quote(bytes.substr(at)));
            }
            const std::string_view ended = bytes.substr(at, newline + 1 - at);
            if (!ended.ends_with(LINE_END))
                return fail(lineNumber, "ends with LF alone; a report's lines end with CR LF");
            const std::string_view line = ended.substr(0, ended.size() - LINE_END.size());
            at = newline + 1;
            const std::size_t stray = line.find(LINE_END.front());
            if (stray != std::string_view::npos)
                return fail(lineNumber, "stray CR at column " + std::to_string(stray + 1));
            if (isHeader) {
                const std::string_view expected = block == 0 ? HEADER_ONE[i] : HEADER_TWO[i];
                if (line != expected)
                    return fail(lineNumber, "expected " + (expected.empty() ? std::string("an empty line") : Quote(expected)) +
                                                ", found " + Quote(line));
                ++headerLines;
            } else {
                std::string what = CheckTableLine(line, TABLE_LINES[i], parse.tables.sequences[static_cast<std::size_t>(sequence)]);
                if (!what.empty()) return fail(lineNumber, std::move(what));
            }
        }
        if (!isHeader) parse.completeSequences = ++sequence;
    }
    if (at != bytes.size())
        return fail(lineNumber + 1, "text after the end of the report: " + Quote(bytes.substr(at)));
    return parse;
}

std::string DescribeReportFault(const std::string& file, const ReportParse& parse) {
    if (parse.errorLine == 0) return file + ": " + parse.error;
    return file + ": line " + std::to_string(parse.errorLine) + ": " + parse.error;
}

std::string ReadFilePrefix(const std::string& path, std::size_t limit) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) throw InputError(path + ": no such file");
    if (std::filesystem::is_directory(status)) throw InputError(path + ": a folder, not a file");
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) throw InputError(path + ": cannot be opened for reading");
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) throw InputError(path + ": read error");
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

ReportTables ReadReportFile(const std::string& path) {
    // One byte more than a report is enough for the parse to name a file that is too long.
    const ReportParse parse = ParseReport(ReadFilePrefix(path, report_layout::ReportByteCount() + 1));
    if (!parse.Valid()) throw InputError(DescribeReportFault(path, parse));
    return parse.tables;
}
