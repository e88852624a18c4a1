// Reads a report as the benchmark writes it, byte for byte against bench/report_layout.h. Strict: any
// difference from the layout is an error naming the line and what is wrong; nothing is guessed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "results/core/input_error.h"

// A sequence's counts: cells 0..19 are the size table (size group * 5 + mode), 20..23 the collision
// table (one per size group). A zero cell was not reached (skipped by Escape, or a 50 fps threshold
// passed in the same frame as the 30 fps one).
inline constexpr int CELL_COUNT = 24;
inline constexpr int SIZE_CELL_COUNT = 20;
using CellCounts = std::array<std::int32_t, CELL_COUNT>;

struct SequenceTables {
    CellCounts fps50{};
    CellCounts fps30{};
    bool operator==(const SequenceTables&) const = default;
};

struct ReportTables {
    std::array<SequenceTables, 2> sequences{};
    bool operator==(const ReportTables&) const = default;
};

// What a reading of report bytes found. `completeSequences` counts the sequences whose tables were read
// in full before the first fault (2 and an empty error for a whole, valid report).
struct ReportParse {
    ReportTables tables;
    int completeSequences = 0;
    int errorLine = 0;  // 1-based; 0 when the fault concerns the whole file
    std::string error;  // empty when the report is valid
    bool Valid() const { return error.empty(); }
};

ReportParse ParseReport(std::string_view bytes);

// "FILE: line N: what" (or "FILE: what" for a fault of the whole file).
std::string DescribeReportFault(const std::string& file, const ReportParse& parse);

// The first `limit` bytes of a file (all of a shorter one). A missing or unreadable file or a folder
// throws InputError.
std::string ReadFilePrefix(const std::string& path, std::size_t limit);

// Reads and checks a whole report file. Throws InputError.
ReportTables ReadReportFile(const std::string& path);
