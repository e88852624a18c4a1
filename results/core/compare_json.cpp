// ComparisonJson: the same figures as the text and the page, with null where there is nothing to say.
#include "results/core/compare_json.h"

#include <nlohmann/json.hpp>

#include "results/core/compare_model.h"
#include "results/core/model_text.h"
#include "results/core/rank_test.h"
#include "results/core/renderer_facts.h"
#include "results/core/report_names.h"
#include "results/core/run_record.h"

using nlohmann::json;

namespace {

// An empty value becomes null and a present one keeps its own type, so a script can tell "no
// answer" (null) from a verdict of false or a ratio that is there.
template <typename T>
json Optional(const std::optional<T>& value) {
    return value ? json(*value) : json(nullptr);
}

// A run that stopped before it measured anything is flagged, so that a reader need not work it out
// from the reach of each sequence.
json CutShortJson(const CutShortRun& run) {
    return {{"source", run.source},
            {"nothingMeasured", !run.reach.MeasuredAnything()},
            {"sequences", ReachJson(run.reach)}};
}

json InputJson(const CompareInput& input, std::size_t i) {
    // Asked of both renderers together, so the flag on the renderer entry takes in what Wine draws
    // with underneath; the wineOpenGL entry below is judged on itself alone.
    const bool software = !SoftwareRasteriser(input.renderer, input.wineOpenGL).empty();
    json cutShort = json::array();
    for (const CutShortRun& run : input.cutShortRuns) cutShort.push_back(CutShortJson(run));
    // A record without conditions still gets its null, so the entries keep the order and number of
    // input.conditions.
    json conditions = json::array();
    for (const std::optional<MachineConditions>& run : input.conditions)
        conditions.push_back(run ? ConditionsJson(*run) : json(nullptr));
    // nlohmann reads a braced list as an object when every element is a pair that starts with a
    // string; an element of another shape would turn the whole result into an array.
    return {{"input", InputName(i)},
            {"source", input.label},
            {"runs", input.runs.size()},
            {"program", input.program},
            {"driver", input.driver},
            {"tracedRuns", input.models.size()},
            {"notes", input.notes},
            {"cutShortRuns", cutShort},
            {"frameWarnings", FrameWarningLines(input)},
            {"machine", input.machine ? MachineJson(*input.machine) : json(nullptr)},
            {"renderer", input.renderer ? RendererJson(*input.renderer, software) : json(nullptr)},
            {"wineOpenGL", input.wineOpenGL
                               ? RendererJson(*input.wineOpenGL, IsSoftwareRenderer(*input.wineOpenGL))
                               : json(nullptr)},
            {"conditions", conditions},
            {"warnings", InputConditionWarnings(input)}};
}

json SequenceVerdictJson(const SequenceVerdict& verdict, std::size_t i) {
    // Stays null unless both ends are there; the confidence goes inside it, as the 0 it holds
    // without an interval would mean nothing by itself.
    json interval = nullptr;
    if (verdict.low && verdict.high)
        interval = {{"low", *verdict.low}, {"high", *verdict.high}, {"confidence", verdict.confidence}};
    // The runs given are this input's own (runsB); those of the first input stand in its entry
    // under "inputs".
    return {{"input", InputName(i)},
            {"runs", verdict.runsB},
            {"ratio", Optional(verdict.ratio)},
            {"cells", verdict.cells},
            {"interval", interval},
            {"p", Optional(verdict.p)},
            {"different", Optional(verdict.different)},
            {"enoughRuns", verdict.enoughRuns},
            {"testedCells", verdict.testedCells},
            {"differentCells", verdict.differentCells}};
}

json SpreadJson(const SequenceSpread& spread, std::size_t i) {
    // With no cell reached by two runs the figures are still their initial 0, which would read as
    // perfectly steady runs, so they go out as null under the same keys.
    if (spread.cells == 0)
        return {{"input", InputName(i)},
                {"cells", 0},
                {"median", nullptr},
                {"largest", nullptr},
                {"level", nullptr}};
    return {{"input", InputName(i)},
            {"cells", spread.cells},
            {"median", spread.median},
            {"level", Optional(spread.level)},
            {"largest",
             {{"spread", spread.largest},
              {"cell", CellName(spread.largestCell)},
              {"fps", spread.largestThreshold == 0 ? 50 : 30}}}};
}

}  // namespace

// The input's position gives its letter everywhere, so the entries of all the arrays can be joined
// on "input".
json ComparisonJson(const Comparison& comparison) {
    const std::size_t count = comparison.inputs.size();
    json inputs = json::array();
    for (std::size_t i = 0; i < count; ++i) inputs.push_back(InputJson(comparison.inputs[i], i));
    json sequences = json::array();
    for (std::size_t s = 0; s < 2; ++s) {
        // Starts at input 1, as the first has nothing to be set against: element 0 here is input
        // B.
        json against = json::array();
        for (std::size_t i = 1; i < count; ++i)
            against.push_back(SequenceVerdictJson(comparison.summary[s][i], i));
        json spread = json::array();
        for (std::size_t i = 0; i < count; ++i) spread.push_back(SpreadJson(comparison.spread[s][i], i));
        json cells = json::array();
        // Cells are the outer loop and thresholds the inner, so an entry's index is 2c + t: cell 2
        // at 30 fps is element 5.
        for (std::size_t c = 0; c < CELL_COUNT; ++c) {
            for (std::size_t t = 0; t < 2; ++t) {
                json perInput = json::array();
                for (std::size_t i = 0; i < count; ++i) {
                    const CellStats& stats = comparison.cells[s][t][c][i];
                    // An unreached cell holds zeros that are not measurements, so its figures
                    // become null; the spread needs two runs, and below that its 0 would pass for
                    // no noise.
                    json entry = {{"input", InputName(i)},
                                  {"reached", stats.reached},
                                  {"median", stats.reached ? json(stats.median) : json(nullptr)},
                                  {"min", stats.reached ? json(stats.min) : json(nullptr)},
                                  {"max", stats.reached ? json(stats.max) : json(nullptr)},
                                  {"spread", stats.reached >= 2 ? json(stats.spread) : json(nullptr)}};
                    // The first input's entries lack these four keys altogether, where a later
                    // input without an answer has them as null.
                    if (i > 0) {
                        const CellVerdict& verdict = comparison.verdicts[s][t][c][i];
                        entry["ratio"] = Optional(verdict.ratio);
                        entry["p"] = Optional(verdict.p);
                        entry["pAdjusted"] = Optional(verdict.pAdjusted);
                        entry["different"] = Optional(verdict.different);
                    }
                    perInput.push_back(entry);
                }
                cells.push_back({{"cell", CellName(static_cast<int>(c))},
                                 {"fps", t == 0 ? 50 : 30},
                                 {"inputs", perInput}});
            }
        }
        json models = json::array();
        for (std::size_t i = 0; i < count; ++i) {
            // Inputs without traced runs are skipped, so this array can be shorter than "inputs"
            // and its entries must be matched by letter, not by position.
            if (const std::optional<InputModel> model = SummariseModels(comparison.inputs[i])) {
                json entry = ModelSequenceJson(*model, s);
                // The enclosing object already numbers the sequence; erasing a key that is absent
                // does nothing.
                entry.erase("sequence");
                entry["input"] = InputName(i);
                entry["runs"] = model->runs;
                models.push_back(entry);
            }
        }
        // Sequences are numbered from 1 for the reader, while SequenceTitle and the arrays of the
        // comparison count from 0.
        sequences.push_back({{"sequence", s + 1},
                             {"title", SequenceTitle(static_cast<int>(s))},
                             {"against", against},
                             {"spread", spread},
                             {"cells", cells},
                             {"models", models}});
    }
    return {{"format", COMPARISON_FORMAT},
            {"version", COMPARISON_VERSION},
            {"significance", SIGNIFICANCE},
            {"inputs", inputs},
            {"differentRenderers", !DifferentRenderersLine(comparison.inputs).empty()},
            {"sequences", sequences}};
}
