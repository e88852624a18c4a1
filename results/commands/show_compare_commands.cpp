// show and compare: a report's or a record's tables, and the comparison of several inputs as text, JSON
// or a page. Faults are thrown to ResultsMain, which names them in one line.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "results/commands/commands.h"
#include "results/core/atomic_file.h"
#include "results/core/compare.h"
#include "results/core/compare_json.h"
#include "results/core/compare_model.h"
#include "results/core/compare_text.h"
#include "results/core/html_page.h"
#include "results/core/model_text.h"
#include "results/core/printable_text.h"
#include "results/core/report_names.h"
#include "results/core/run_reach.h"
#include "results/core/run_record.h"

namespace {

// The caller sets how many sequences are printed, counted from the first: a record passes its
// completeSequences, a plain report passes 2. The count indexes tables.sequences directly, so it
// must not exceed what that array holds.
void PrintTables(const ReportTables& tables, int sequences) {
    for (int s = 0; s < sequences; ++s) {
        const SequenceTables& t = tables.sequences[static_cast<std::size_t>(s)];
        std::printf("%s%s\n%-20s %8s %8s\n", s ? "\n" : "", SequenceTitle(s).c_str(), "cell", "50 fps",
                    "30 fps");
        for (int c = 0; c < CELL_COUNT; ++c)
            std::printf("%-20s %8d %8d\n", CellName(c).c_str(), t.fps50[static_cast<std::size_t>(c)],
                        t.fps30[static_cast<std::size_t>(c)]);
    }
}

// A traced record's frames, from the file beside it; empty for any other record.
std::optional<std::vector<TracedFrame>> RecordFrames(const RunRecord& record, const std::string& file) {
    // Without this return the folder itself would be opened as a frames file, since a path joined
    // with an empty name is still the folder.
    if (!record.traced || record.frames.empty()) return std::nullopt;
    // The name is resolved against the record's own folder, not the working directory:
    // "out/run.json" with frames "f.txt" reads "out/f.txt".
    return ReadFramesFile((std::filesystem::path(file).parent_path() / record.frames).string());
}

// A traced record's cost model; empty without frames.
std::optional<InputModel> RecordModel(const RunRecord& record,
                                      const std::optional<std::vector<TracedFrame>>& frames) {
    if (!frames) return std::nullopt;
    // SummariseModels works on a whole compare input, so the single run is wrapped as an input
    // holding one model.
    CompareInput input;
    input.models.push_back(ModelRun(*frames, record.tables));
    return SummariseModels(input);
}

// What show says of how far a run got: {"cutShort", "nothingMeasured", "sequences"}.
nlohmann::json ReachMember(bool cutShort, const RunReach& reach) {
    // cutShort is passed in rather than taken from reach, because the record may declare a cut
    // that its reach does not show.
    return {{"cutShort", cutShort},
            {"nothingMeasured", !reach.MeasuredAnything()},
            {"sequences", ReachJson(reach)}};
}

// "CUT SHORT: how far it got"; empty for a whole run.
std::string CutShortWords(bool cutShort, const RunReach& reach) {
    if (!cutShort) return {};
    const std::string how = CutShortText(reach);
    return "CUT SHORT: " + (how.empty() ? std::string("so its record says") : how);
}

}  // namespace

// The kind of file picks the path: a run record gives its heading, warnings, tables and cost
// model, anything else is read as a plain report. Record, frames and model are all loaded before
// the first print, so an exception while loading them leaves no partial output.
int ShowCommand(const std::string& file, bool json) {
    if (LooksLikeRunRecord(file)) {
        const RunRecord record = ReadRunRecordFile(file);
        const std::optional<std::vector<TracedFrame>> frames = RecordFrames(record, file);
        const std::optional<InputModel> model = RecordModel(record, frames);
        // Frames can show a stop that the tables alone do not, so they are used when present.
        // AddRecord makes the same choice, which keeps show and compare in agreement about a run.
        const RunReach reach =
            frames ? ReachOfTracedRun(record.tables, *frames) : ReachOfTables(record.tables);
        // A failed run's reach is its failure; a record that says it was cut short is believed.
        const bool cutShort = !record.failed && (record.cutShort || reach.CutShort());
        // A traced record written before its sequences were judged: its frames tell.
        RunPacing pacing = record.pacing;
        // One judged sequence is enough to keep the record's own pacing. The judgement goes into
        // the local copy, so the JSON below still prints the record as it was read.
        if (frames && !pacing.sequences[0] && !pacing.sequences[1]) JudgeTracedPacing(*frames, pacing);
        if (json) {
            nlohmann::json document = RunRecordJson(record);
            // The reach member is left out for a failed run, and the model member for a run
            // without frames, so a reader of the JSON must expect either to be missing.
            if (!record.failed) document["reach"] = ReachMember(cutShort, reach);
            if (model)
                document["model"] = {
                    {"sequences", {ModelSequenceJson(*model, 0), ModelSequenceJson(*model, 1)}}};
            std::cout << JsonText(document) << std::flush;
            return 0;
        }
        // Just the numbers go through the fixed buffer; the record's strings, whose length is not
        // bounded here, are joined as std::string. The first piece takes 19 fixed characters and
        // two ints of at most 11, so 41 of the 128.
        char figures[128];
        std::snprintf(figures, sizeof figures, " run %d of %d, started ", record.runIndex, record.runCount);
        std::string line = record.program + figures + record.startedUtc;
        std::snprintf(figures, sizeof figures, ", %.1f s, exit code %d", record.durationSeconds,
                      record.exitCode);
        line += figures;
        if (record.failed) line += ", FAILED: " + record.failure;
        // cutShort is false for a failed run, so a heading carries FAILED or CUT SHORT but not
        // both.
        if (cutShort) line += ", " + CutShortWords(cutShort, reach);
        // A one-run compare input lets DescribeInput and InputConditionWarnings word this record
        // just as compare would.
        CompareInput input;
        input.machine = record.machine;
        input.renderer = record.renderer;
        input.wineOpenGL = record.wineOpenGL;
        input.runs.push_back(record.tables);
        input.conditions.push_back(record.conditions);
        std::printf("%s\n%s\n", PrintableText(line).c_str(), DescribeInput(input).c_str());
        for (const std::string& warning : InputConditionWarnings(input)) std::printf("%s\n", warning.c_str());
        if (const std::string warning = PacingWarning(pacing); !warning.empty())
            std::printf("%s\n", PrintableText(warning).c_str());
        if (frames)
            if (const std::string warning = NotShownWarning(*frames); !warning.empty())
                std::printf("%s\n", PrintableText(warning).c_str());
        std::printf("\n");
        PrintTables(record.tables, record.completeSequences);
        // The model is missing exactly when the frames are, so this tells the reader why a traced
        // run has no cost tables.
        if (record.traced && !model) std::printf("\nTraced, but no frames were kept: no cost model.\n");
        if (model) {
            std::printf("\n%s", ModelLegendText().c_str());
            for (std::size_t s = 0; s < 2; ++s)
                std::printf("\n%s\n%s", SequenceTitle(static_cast<int>(s)).c_str(),
                            ModelTableText(*model, s).c_str());
        }
        return 0;
    }
    // A plain report supplies just its tables here, so the reach is judged from them and no
    // conditions, pacing or model are shown.
    const ReportTables tables = ReadReportFile(file);
    const RunReach reach = ReachOfTables(tables);
    if (json) {
        std::cout << JsonText(nlohmann::json{{"sequences", TablesJson(tables, 2)},
                                             {"reach", ReachMember(reach.CutShort(), reach)}})
                  << std::flush;
    } else {
        if (reach.CutShort()) std::printf("%s\n\n", PrintableText(CutShortWords(true, reach)).c_str());
        PrintTables(tables, 2);
    }
    return 0;
}

// The order of inputs matters, since Compare measures the later ones against the first. All are
// loaded before anything is written, so one that throws leaves neither a page nor output.
int CompareCommand(const std::vector<std::string>& inputs, const std::string& htmlFile, bool json) {
    std::vector<CompareInput> loaded;
    for (const std::string& input : inputs) loaded.push_back(LoadCompareInput(input));
    const Comparison comparison = Compare(std::move(loaded));
    // The page is written before any text, so a failed write throws with stdout still empty.
    if (!htmlFile.empty()) WriteFileAtomically(htmlFile, CompareHtml(comparison));
    if (json) {
        std::cout << JsonText(ComparisonJson(comparison)) << std::flush;
        return 0;
    }
    std::fputs(CompareText(comparison).c_str(), stdout);
    // The JSON path has returned by now, which keeps this line out of the JSON on stdout.
    if (!htmlFile.empty()) std::printf("\nPage: %s\n", PrintableText(htmlFile).c_str());
    return 0;
}
