// Comparing runs: inputs loaded from reports, records or folders of records, each cell summarised by
// its median over the runs that reached it, and the comparison as terminal text.
#include "results/core/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "bench/report_layout.h"
#include "results/core/report_names.h"
#include "results/core/run_record.h"

namespace {

void AddRecord(CompareInput& input, const RunRecord& record, const std::string& file) {
    if (record.failed) {
        input.notes.push_back(file + ": run failed (" + record.failure + "), left out");
        return;
    }
    input.runs.push_back(record.tables);
    if (input.program.empty()) input.program = record.program;
    if (!input.machine) input.machine = record.machine;
    if (!input.renderer && record.renderer) {
        input.renderer = record.renderer;
        input.wineOpenGL = record.wineOpenGL;
    }
}

std::string Pad(std::string text, std::size_t width, bool right = false) {
    if (text.size() >= width) return text;
    return right ? std::string(width - text.size(), ' ') + text : text + std::string(width - text.size(), ' ');
}

}  // namespace

CellStats SummariseCell(const std::vector<std::int32_t>& counts) {
    std::vector<std::int32_t> reached;
    for (std::int32_t count : counts)
        if (count > 0) reached.push_back(count);
    CellStats stats;
    stats.reached = static_cast<int>(reached.size());
    if (reached.empty()) return stats;
    std::sort(reached.begin(), reached.end());
    const std::size_t n = reached.size();
    stats.median = n % 2 ? reached[n / 2] : (static_cast<double>(reached[n / 2 - 1]) + reached[n / 2]) / 2.0;
    stats.min = reached.front();
    stats.max = reached.back();
    return stats;
}

std::optional<double> Ratio(const CellStats& a, const CellStats& b) {
    if (a.reached == 0 || b.reached == 0) return std::nullopt;
    return b.median / a.median;
}

bool WithinSpread(const CellStats& a, const CellStats& b) {
    if (a.reached == 0 || b.reached == 0) return false;
    if (a.reached < 2 && b.reached < 2) return false;
    return a.min <= b.max && b.min <= a.max;
}

std::optional<double> GeometricMean(const std::vector<double>& ratios) {
    if (ratios.empty()) return std::nullopt;
    double logSum = 0;
    for (double ratio : ratios) logSum += std::log(ratio);
    return std::exp(logSum / static_cast<double>(ratios.size()));
}

CompareInput LoadCompareInput(const std::string& path) {
    CompareInput input;
    input.label = path;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::vector<std::filesystem::path> records;
        for (const auto& entry : std::filesystem::directory_iterator(path, error))
            if (entry.is_regular_file() && entry.path().extension() == ".json") records.push_back(entry.path());
        if (error) throw InputError(path + ": cannot list the folder: " + error.message());
        std::sort(records.begin(), records.end());
        if (records.empty()) throw InputError(path + ": a folder without run records (*.json)");
        for (const auto& record : records) AddRecord(input, ReadRunRecordFile(record.string()), record.string());
    } else if (LooksLikeRunRecord(path)) {
        AddRecord(input, ReadRunRecordFile(path), path);
    } else {
        input.runs.push_back(ReadReportFile(path));
    }
    if (input.runs.empty()) throw InputError(path + ": no run that did not fail");
    return input;
}

Comparison Compare(std::vector<CompareInput> inputs) {
    Comparison result;
    result.inputs = std::move(inputs);
    const std::size_t count = result.inputs.size();
    result.cells.assign(2, std::vector<std::vector<std::vector<CellStats>>>(
                               2, std::vector<std::vector<CellStats>>(CELL_COUNT, std::vector<CellStats>(count))));
    result.geometricMean.assign(2, std::vector<std::optional<double>>(count));
    result.commonCells.assign(2, std::vector<int>(count, 0));
    for (std::size_t s = 0; s < 2; ++s) {
        std::vector<std::vector<double>> ratios(count);
        for (std::size_t t = 0; t < 2; ++t) {
            for (std::size_t c = 0; c < CELL_COUNT; ++c) {
                for (std::size_t i = 0; i < count; ++i) {
                    std::vector<std::int32_t> counts;
                    for (const ReportTables& run : result.inputs[i].runs) {
                        const SequenceTables& tables = run.sequences[s];
                        counts.push_back((t == 0 ? tables.fps50 : tables.fps30)[c]);
                    }
                    result.cells[s][t][c][i] = SummariseCell(counts);
                }
                for (std::size_t i = 0; i < count; ++i)
                    if (auto ratio = Ratio(result.cells[s][t][c][0], result.cells[s][t][c][i])) ratios[i].push_back(*ratio);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            result.geometricMean[s][i] = GeometricMean(ratios[i]);
            result.commonCells[s][i] = static_cast<int>(ratios[i].size());
        }
    }
    return result;
}

std::string FormatCount(double value) {
    char text[48];
    if (value == std::floor(value))
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string FormatRatio(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

std::string DescribeInput(const CompareInput& input) {
    std::ostringstream out;
    out << input.runs.size() << (input.runs.size() == 1 ? " run" : " runs");
    if (!input.program.empty()) out << " of " << input.program;
    if (input.machine) {
        const MachineInfo& m = *input.machine;
        out << "; " << m.osName << " " << m.osVersion;
        if (!m.wineVersion.empty()) out << " (Wine " << m.wineVersion << ")";
        out << ", " << m.cpuModel << ", " << m.logicalCores << " cores";
    }
    if (input.renderer) {
        const RendererInfo& r = *input.renderer;
        out << "; " << r.api << ": " << r.renderer;
        if (!r.version.empty()) out << ", " << r.version;
        if (input.wineOpenGL) out << " (Wine draws with " << input.wineOpenGL->renderer << ")";
        if (!SoftwareRasteriser(input.renderer, input.wineOpenGL).empty()) out << " [software renderer]";
    } else if (input.machine) {
        out << "; renderer unknown";
    } else {
        out << "; a bare report: machine and renderer unknown";
    }
    return out.str();
}

std::string CompareText(const Comparison& comparison) {
    std::ostringstream out;
    const std::size_t count = comparison.inputs.size();
    out << "Inputs\n";
    for (std::size_t i = 0; i < count; ++i) {
        const CompareInput& input = comparison.inputs[i];
        out << "  " << static_cast<char>('A' + i % 26) << "  " << input.label << ": " << DescribeInput(input) << "\n";
        for (const std::string& note : input.notes) out << "       note: " << note << "\n";
    }
    out << "\nEach column: median count [min..max over the runs that reached the cell] (k/n: only k of n runs\n"
           "reached it) and the ratio to A.\n"
           "0 = not reached (skipped by Escape or passed in one frame); ~ = within the runs' own spread.\n";

    constexpr std::size_t NAME_WIDTH = 27;
    constexpr std::size_t COLUMN_WIDTH = 27;
    for (std::size_t s = 0; s < 2; ++s) {
        out << "\n" << SequenceTitle(static_cast<int>(s)) << "\n" << Pad("", NAME_WIDTH);
        for (std::size_t i = 0; i < count; ++i) out << Pad(std::string(1, static_cast<char>('A' + i % 26)), COLUMN_WIDTH);
        out << "\n";
        for (std::size_t c = 0; c < CELL_COUNT; ++c) {
            for (std::size_t t = 0; t < 2; ++t) {
                out << Pad(CellName(static_cast<int>(c)) + (t == 0 ? " 50 fps" : " 30 fps"), NAME_WIDTH);
                const CellStats& first = comparison.cells[s][t][c][0];
                for (std::size_t i = 0; i < count; ++i) {
                    const CellStats& stats = comparison.cells[s][t][c][i];
                    std::string cell = stats.reached ? FormatCount(stats.median) : "0";
                    if (stats.reached && stats.min != stats.max)
                        cell += " [" + std::to_string(stats.min) + ".." + std::to_string(stats.max) + "]";
                    const std::size_t runs = comparison.inputs[i].runs.size();
                    if (stats.reached && static_cast<std::size_t>(stats.reached) < runs)
                        cell += " (" + std::to_string(stats.reached) + "/" + std::to_string(runs) + ")";
                    if (i > 0) {
                        const auto ratio = Ratio(first, stats);
                        cell += ratio ? " " + FormatRatio(*ratio) : std::string(" -");
                        if (WithinSpread(first, stats)) cell += " ~";
                    }
                    out << Pad(cell, COLUMN_WIDTH);
                }
                out << "\n";
            }
        }
        for (std::size_t i = 1; i < count; ++i) {
            out << "  " << static_cast<char>('A' + i % 26) << "/A geometric mean: ";
            if (comparison.geometricMean[s][i])
                out << FormatRatio(*comparison.geometricMean[s][i]) << " over " << comparison.commonCells[s][i]
                    << " cells both reached\n";
            else
                out << "none (no cell reached by both)\n";
        }
    }
    // Trailing spaces of the padding are noise in a terminal and in diffs.
    std::string text = out.str();
    std::string cleaned;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        cleaned += line + "\n";
    }
    return cleaned;
}
