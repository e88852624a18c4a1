/*
 * Shows one result file, or compares several and optionally writes the comparison as an HTML page.
 * Showing looks at the start of the file to choose between the run record reader and the strict
 * report reader, and both paths end in the same table printer or in JSON. Comparing loads each
 * input, hands them all to Compare and renders the one result as text and, if asked, as a page.
 * Faults in the input surface as InputError, which the commands turn into a line on stderr and
 * exit code 1.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "results/commands.h"
#include "results/compare.h"
#include "results/html_page.h"
#include "results/run_record.h"

namespace {

// `sequences` may be at most 2, the number of titles and of tables. The blank line goes between
// tables only, so nothing precedes the first.
void PrintTables(const ReportTables& tables, int sequences) {
    static const char* const TITLES[2] = {"Sequence 1: Graphics", "Sequence 2: Graphics with the per-sprite loop"};
    for (int s = 0; s < sequences; ++s) {
        const SequenceTables& t = tables.sequences[static_cast<std::size_t>(s)];
        std::printf("%s%s\n%-20s %8s %8s\n", s ? "\n" : "", TITLES[s], "cell", "50 fps", "30 fps");
        for (int c = 0; c < CELL_COUNT; ++c)
            std::printf("%-20s %8d %8d\n", CellName(c).c_str(), t.fps50[static_cast<std::size_t>(c)],
                        t.fps30[static_cast<std::size_t>(c)]);
    }
}

void Fault(const std::string& message) { std::fprintf(stderr, "spritebench-results: %s\n", message.c_str()); }

// Writes through a temporary file renamed into place: no half-written page on a failure.
void WriteWholeFile(const std::string& path, const std::string& text) {
    // The temporary name sits in the target's own folder, so the rename does not have to cross
    // file systems.
    const std::string temporary = path + ".partial";
    std::ofstream out(std::filesystem::path(temporary), std::ios::binary | std::ios::trunc);
    if (!out) throw InputError(path + ": cannot be created");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes what is still buffered, and a full disk may show only then. The stream is
    // therefore tested after the close, not after the write.
    out.close();
    std::error_code error;
    if (!out) {
        // The error-code form does not throw, so a failed clean-up cannot hide the write fault
        // reported next.
        std::filesystem::remove(temporary, error);
        throw InputError(path + ": write failed");
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw InputError(path + ": cannot be written: " + error.message());
    }
}

}  // namespace

int ShowCommand(const std::string& file, bool json) {
    try {
        const std::string head = ReadFilePrefix(file, 64);
        const std::size_t first = head.find_first_not_of(" \t\r\n");
        // The opening brace marks a JSON record; an empty or blank file falls through to the
        // report reader, whose message then applies.
        if (first != std::string::npos && head[first] == '{') {
            const RunRecord record = ReadRunRecordFile(file);
            if (json) {
                std::cout << RunRecordJson(record).dump(2) << "\n";
                return 0;
            }
            std::printf("%s run %d of %d, started %s, %.1f s, exit code %d%s\n", record.program.c_str(),
                        record.runIndex, record.runCount, record.startedUtc.c_str(), record.durationSeconds,
                        record.exitCode, record.failed ? (", FAILED: " + record.failure).c_str() : "");
            // A comparison input with a single run, built only so that DescribeInput can word the
            // machine and renderer line.
            CompareInput input;
            input.machine = record.machine;
            input.renderer = record.renderer;
            input.wineOpenGL = record.wineOpenGL;
            input.runs.push_back(record.tables);
            std::printf("%s\n\n", DescribeInput(input).c_str());
            // A failed run may hold fewer than two sequences; only those that were read are
            // printed, not zero-filled tables.
            PrintTables(record.tables, record.completeSequences);
            return 0;
        }
        const ReportTables tables = ReadReportFile(file);
        // Both sequences can be shown here, since ReadReportFile throws unless the whole report is
        // valid.
        if (json)
            std::cout << nlohmann::json{{"sequences", TablesJson(tables, 2)}}.dump(2) << "\n";
        else
            PrintTables(tables, 2);
        return 0;
    } catch (const InputError& error) {
        Fault(error.what());
        return 1;
    }
}

int CompareCommand(const std::vector<std::string>& inputs, const std::string& htmlFile) {
    try {
        std::vector<CompareInput> loaded;
        for (const std::string& input : inputs) loaded.push_back(LoadCompareInput(input));
        const Comparison comparison = Compare(std::move(loaded));
        // The page is written before anything is printed, so if it fails, stdout stays empty and
        // only the fault appears.
        if (!htmlFile.empty()) WriteWholeFile(htmlFile, CompareHtml(comparison));
        std::fputs(CompareText(comparison).c_str(), stdout);
        if (!htmlFile.empty()) std::printf("\nPage: %s\n", htmlFile.c_str());
        return 0;
    } catch (const InputError& error) {
        Fault(error.what());
        return 1;
    } catch (const std::filesystem::filesystem_error& error) {
        Fault(error.what());
        return 1;
    }
}
