// show and compare: a report's or a record's tables, and the comparison of several inputs.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "results/commands/commands.h"
#include "results/core/atomic_file.h"
#include "results/core/compare.h"
#include "results/core/html_page.h"
#include "results/core/report_names.h"
#include "results/core/run_record.h"

namespace {

void PrintTables(const ReportTables& tables, int sequences) {
    for (int s = 0; s < sequences; ++s) {
        const SequenceTables& t = tables.sequences[static_cast<std::size_t>(s)];
        std::printf("%s%s\n%-20s %8s %8s\n", s ? "\n" : "", SequenceTitle(s).c_str(), "cell", "50 fps", "30 fps");
        for (int c = 0; c < CELL_COUNT; ++c)
            std::printf("%-20s %8d %8d\n", CellName(c).c_str(), t.fps50[static_cast<std::size_t>(c)],
                        t.fps30[static_cast<std::size_t>(c)]);
    }
}

void Fault(const std::string& message) { std::fprintf(stderr, "spritebench-results: %s\n", message.c_str()); }

}  // namespace

int ShowCommand(const std::string& file, bool json) {
    try {
        if (LooksLikeRunRecord(file)) {
            const RunRecord record = ReadRunRecordFile(file);
            if (json) {
                std::cout << RunRecordJson(record).dump(2) << "\n";
                return 0;
            }
            std::printf("%s run %d of %d, started %s, %.1f s, exit code %d%s\n", record.program.c_str(),
                        record.runIndex, record.runCount, record.startedUtc.c_str(), record.durationSeconds,
                        record.exitCode, record.failed ? (", FAILED: " + record.failure).c_str() : "");
            CompareInput input;
            input.machine = record.machine;
            input.renderer = record.renderer;
            input.wineOpenGL = record.wineOpenGL;
            input.runs.push_back(record.tables);
            std::printf("%s\n\n", DescribeInput(input).c_str());
            PrintTables(record.tables, record.completeSequences);
            return 0;
        }
        const ReportTables tables = ReadReportFile(file);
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
        if (!htmlFile.empty()) WriteFileAtomically(htmlFile, CompareHtml(comparison));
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
