// Comparing runs: inputs loaded from reports, records or folders of records; each cell summarised by
// its median over the runs that reached it and tested against the first input's; each sequence summed
// up by the level ratio of the runs with its interval.
#include "results/core/compare.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "results/core/printable_text.h"
#include "results/core/rank_test.h"
#include "results/core/run_conditions.h"
#include "results/core/run_record.h"
#include "results/core/utf8_text.h"

namespace {

// Equal lines share one entry with a count: three runs with the same warning give one line with
// runs 3. The count means runs as long as each run adds a given line once, and FrameWarningLines
// relies on that.
void AddFrameWarning(CompareInput& input, const std::string& line) {
    if (line.empty()) return;
    for (FrameWarning& warning : input.frameWarnings)
        if (warning.line == line) {
            ++warning.runs;
            return;
        }
    input.frameWarnings.push_back({line, 1});
}

// Adds one record to the input. A failed run leaves just a note and returns before anything else
// is touched, so it counts neither in the medians nor in the number of runs, and the input's
// machine and renderer come from runs that were kept.
void AddRecord(CompareInput& input, const RunRecord& record, const std::string& file) {
    if (record.failed) {
        input.notes.push_back(ValidUtf8(file) + ": run failed (" + record.failure + "), left out");
        return;
    }
    // runs and conditions grow together, one entry for each kept record. models grows just for
    // traced runs with frames, so its index is not a run index; modelSources runs beside it and
    // names the file of each model.
    input.runs.push_back(record.tables);
    input.conditions.push_back(record.conditions);
    RunReach reach = ReachOfTables(record.tables);
    RunPacing pacing = record.pacing;
    std::string notShown;
    if (record.traced && record.frames.empty()) {
        input.notes.push_back(ValidUtf8(file) + ": traced, but no frames were kept: no cost model");
    } else if (record.traced) {
        const std::filesystem::path path = std::filesystem::path(file).parent_path() / record.frames;
        const std::vector<TracedFrame> frames = ReadFramesFile(path.string());
        input.models.push_back(ModelRun(frames, record.tables));
        input.modelSources.push_back(ValidUtf8(file));
        reach = ReachOfTracedRun(record.tables, frames);
        // A record written before its sequences were judged: its frames tell.
        if (!pacing.sequences[0] && !pacing.sequences[1]) JudgeTracedPacing(frames, pacing);
        notShown = NotShownWarning(frames);
    }
    AddFrameWarning(input, PacingWarning(pacing));
    AddFrameWarning(input, notShown);
    if (record.cutShort || reach.CutShort()) input.cutShortRuns.push_back({ValidUtf8(file), reach});
    // The first kept record that has a value supplies it, and later records fill in just what is
    // still missing. wineOpenGL is taken together with the renderer so that the two describe the
    // same run.
    if (input.program.empty()) input.program = record.program;
    if (input.driver.empty()) input.driver = record.driver;
    if (!input.machine) input.machine = record.machine;
    if (!input.renderer && record.renderer) {
        input.renderer = record.renderer;
        input.wineOpenGL = record.wineOpenGL;
    }
}

// Sets the meaning of the threshold index used throughout: 0 is 50 fps, any other value is 30 fps.
const CellCounts& Counts(const ReportTables& run, std::size_t sequence, std::size_t threshold) {
    const SequenceTables& tables = run.sequences[sequence];
    return threshold == 0 ? tables.fps50 : tables.fps30;
}

// The counts of the runs that reached a cell.
std::vector<double> ReachedCounts(const CompareInput& input, std::size_t s, std::size_t t, std::size_t c) {
    std::vector<double> counts;
    // A count of 0 means the run did not reach the cell. It is dropped, so the list can be shorter
    // than input.runs and its positions do not identify runs.
    for (const ReportTables& run : input.runs)
        if (const std::int32_t count = Counts(run, s, t)[c]; count > 0) counts.push_back(count);
    return counts;
}

// Every cell of one input against the first in one sequence: ratios, p-values over the runs, and the
// verdicts of the cells tested, judged as one family.
void JudgeCells(Comparison& comparison, std::size_t s, std::size_t i, SequenceVerdict& summary) {
    std::vector<RunSamples> family;
    // tested[k] points at the verdict of the cell whose samples are family[k], so the two lists
    // must be appended together. The pointers hold because Compare gives the verdict tables their
    // full size beforehand.
    std::vector<CellVerdict*> tested;
    for (std::size_t t = 0; t < 2; ++t) {
        for (std::size_t c = 0; c < CELL_COUNT; ++c) {
            CellVerdict& verdict = comparison.verdicts[s][t][c][i];
            // The ratio needs one run on each side that reached the cell. With too few runs for
            // the test below, the cell keeps this ratio and has no p-value or call.
            verdict.ratio = Ratio(comparison.cells[s][t][c][0], comparison.cells[s][t][c][i]);
            if (!verdict.ratio) continue;
            std::vector<double> a = ReachedCounts(comparison.inputs[0], s, t, c);
            std::vector<double> b = ReachedCounts(comparison.inputs[i], s, t, c);
            if (!EnoughRunsToTell(static_cast<int>(a.size()), static_cast<int>(b.size()))) continue;
            family.emplace_back(std::move(a), std::move(b));
            tested.push_back(&verdict);
        }
    }
    // Judging waits until the cells of both thresholds are gathered, because the adjusted p-values
    // depend on the whole family. Testing cell by cell would lose that adjustment.
    const std::vector<FamilyVerdict> judged = JudgeFamily(family);
    for (std::size_t k = 0; k < tested.size(); ++k) {
        tested[k]->p = judged[k].test.p;
        tested[k]->pAdjusted = judged[k].pAdjusted;
        tested[k]->different = judged[k].different;
        if (judged[k].different) ++summary.differentCells;
    }
    summary.testedCells = static_cast<int>(tested.size());
}

// Standard deviation over mean; 0 below two values.
double CoefficientOfVariation(const std::vector<double>& values) {
    // One value has no deviation, and the n - 1 below would divide by zero.
    if (values.size() < 2) return 0;
    double mean = 0, squares = 0;
    for (double value : values) mean += value;
    mean /= static_cast<double>(values.size());
    for (double value : values) squares += (value - mean) * (value - mean);
    // The sample form, with n - 1: for 9, 10 and 11 the mean is 10, the squares sum to 2, and the
    // result is sqrt(2 / 2) / 10 = 0.1. The mean is above zero because callers pass positive
    // counts or exponentials.
    return std::sqrt(squares / static_cast<double>(values.size() - 1)) / mean;
}

using CellList = std::vector<std::pair<std::size_t, std::size_t>>;  // (threshold, cell)

// The cells of sequence s that every run of each of `inputs` reached.
CellList CellsEveryRunReached(const Comparison& comparison, std::size_t s,
                              const std::vector<std::size_t>& inputs) {
    CellList cells;
    for (std::size_t t = 0; t < 2; ++t) {
        for (std::size_t c = 0; c < CELL_COUNT; ++c) {
            bool everyRun = true;
            // A single run that missed the cell, in any listed input, excludes it. That keeps
            // counts of 0 out of the logarithms in LogLevels.
            for (std::size_t i : inputs)
                everyRun = everyRun && static_cast<std::size_t>(comparison.cells[s][t][c][i].reached) ==
                                           comparison.inputs[i].runs.size();
            if (everyRun) cells.emplace_back(t, c);
        }
    }
    return cells;
}

// Each run's level: the mean of the logs of its counts over `cells` (the log of their geometric mean).
std::vector<double> LogLevels(const CompareInput& input, std::size_t s, const CellList& cells) {
    // `cells` must not be empty, or the mean divides by zero, and each count must be above 0, so
    // the list has to come from CellsEveryRunReached. Counts of 100 and 400 give log 200; doubling
    // a small cell moves the level as much as doubling a large one.
    std::vector<double> levels;
    for (const ReportTables& run : input.runs) {
        double sum = 0;
        for (const auto& [t, c] : cells) sum += std::log(static_cast<double>(Counts(run, s, t)[c]));
        levels.push_back(sum / static_cast<double>(cells.size()));
    }
    return levels;
}

// The sequence's ratio and interval from the runs' levels over the cells every run of both reached,
// and its call from the rank test on those levels.
void JudgeSequence(const Comparison& comparison, std::size_t s, std::size_t i, SequenceVerdict& summary) {
    const CompareInput& a = comparison.inputs[0];
    const CompareInput& b = comparison.inputs[i];
    summary.runsA = static_cast<int>(a.runs.size());
    summary.runsB = static_cast<int>(b.runs.size());
    // Too few runs do not stop the estimate: the ratio, and the interval if there is one, are
    // still filled in, and just the p-value and the call are left out.
    summary.enoughRuns = EnoughRunsToTell(summary.runsA, summary.runsB);
    const CellList common = CellsEveryRunReached(comparison, s, {0, i});
    summary.cells = static_cast<int>(common.size());
    // Without a shared cell there is no level to compare, so the ratio stays unset.
    if (common.empty()) return;
    std::vector<double> levelsA = LogLevels(a, s, common), levelsB = LogLevels(b, s, common);
    const ShiftEstimate shift = HodgesLehmann(levelsA, levelsB);
    // A shift between logs turns into a ratio through exp: 0 gives 1, and 0.0953 gives about 1.10.
    summary.ratio = std::exp(shift.shift);
    // The interval is stored whole or not at all, so low, high and confidence belong together.
    if (shift.low && shift.high) {
        summary.low = std::exp(*shift.low);
        summary.high = std::exp(*shift.high);
        summary.confidence = shift.confidence;
    }
    if (!summary.enoughRuns) return;
    // A family of one needs no adjustment, so the plain p is kept. The levels are moved away here,
    // which is why the shift had to be estimated first.
    const FamilyVerdict judged = JudgeFamily({{std::move(levelsA), std::move(levelsB)}}).front();
    summary.p = judged.test.p;
    summary.different = judged.different;
}

SequenceSpread Spread(const Comparison& comparison, std::size_t s, std::size_t i) {
    SequenceSpread spread;
    std::vector<double> values;
    for (std::size_t t = 0; t < 2; ++t) {
        for (std::size_t c = 0; c < CELL_COUNT; ++c) {
            const CellStats& stats = comparison.cells[s][t][c][i];
            // A cell reached by fewer than two runs has a spread of 0 for lack of data; counting
            // it would pull the median down.
            if (stats.reached < 2) continue;
            values.push_back(stats.spread);
            // The strict comparison keeps the earlier cell on a tie, with 50 fps searched before
            // 30 fps.
            if (stats.spread > spread.largest) {
                spread.largest = stats.spread;
                spread.largestCell = static_cast<int>(c);
                spread.largestThreshold = static_cast<int>(t);
            }
        }
    }
    spread.cells = static_cast<int>(values.size());
    if (values.empty()) return spread;
    std::sort(values.begin(), values.end());
    spread.median = MedianOfSorted(values);
    // The level spread is taken over whole runs, so cells that vary in opposite directions cancel.
    // Two runs with counts 100, 400 and 400, 100 both have level 200 and a level spread of 0,
    // though each cell's own spread is about 0.85.
    const CellList cells = CellsEveryRunReached(comparison, s, {i});
    if (!cells.empty()) {
        std::vector<double> levels = LogLevels(comparison.inputs[i], s, cells);
        // Back from logs to counts, since a deviation divided by the mean of logs would not be a
        // relative spread.
        for (double& level : levels) level = std::exp(level);
        spread.level = CoefficientOfVariation(levels);
    }
    return spread;
}

}  // namespace

// Counts of 0 are left out before anything is computed: 0, 120, 100, 110 gives reached 3, median
// 110, min 100, max 120 and a spread of about 0.09. With nothing reached, the default CellStats is
// returned, and callers must look at reached before using the median.
CellStats SummariseCell(const std::vector<std::int32_t>& counts) {
    std::vector<double> reached;
    for (std::int32_t count : counts)
        if (count > 0) reached.push_back(count);
    CellStats stats;
    stats.reached = static_cast<int>(reached.size());
    if (reached.empty()) return stats;
    std::sort(reached.begin(), reached.end());
    stats.median = MedianOfSorted(reached);
    stats.min = static_cast<std::int32_t>(reached.front());
    stats.max = static_cast<std::int32_t>(reached.back());
    stats.spread = CoefficientOfVariation(reached);
    return stats;
}

// How b stands to a: medians of 100 and 120 give 1.2. The check on reached also guards the
// division, as a median of reached counts is above 0.
std::optional<double> Ratio(const CellStats& a, const CellStats& b) {
    if (a.reached == 0 || b.reached == 0) return std::nullopt;
    return b.median / a.median;
}

// A folder is read as one input with a run for each record, a record or a report as an input with
// one run. A kept input has between 1 and MOST_RUNS_COMPARED runs, which the later steps rely on.
CompareInput LoadCompareInput(const std::string& path) {
    CompareInput input;
    input.label = ValidUtf8(path);
    std::error_code error;
    // With the error_code form, a path that does not exist is simply not a folder and goes on to
    // the file readers below.
    if (std::filesystem::is_directory(path, error)) {
        std::vector<std::filesystem::path> records;
        for (const auto& entry : std::filesystem::directory_iterator(path, error))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                records.push_back(entry.path());
        if (error) throw InputError(path + ": cannot list the folder: " + error.message());
        // Directory order is unspecified. Sorting fixes the order of runs and notes, and which
        // record supplies the program, driver, machine and renderer.
        std::sort(records.begin(), records.end());
        if (records.empty()) throw InputError(path + ": a folder without run records (*.json)");
        for (const auto& record : records)
            AddRecord(input, ReadRunRecordFile(record.string()), record.string());
    } else if (LooksLikeRunRecord(path)) {
        AddRecord(input, ReadRunRecordFile(path), path);
    } else {
        input.runs.push_back(ReadReportFile(path));
        if (const RunReach reach = ReachOfTables(input.runs.back()); reach.CutShort())
            input.cutShortRuns.push_back({input.label, reach});
    }
    // Reached when each record in the input had failed; the medians and levels would have nothing
    // to work on.
    if (input.runs.empty()) throw InputError(path + ": no run that did not fail");
    if (input.runs.size() > MOST_RUNS_COMPARED)
        throw InputError(path + ": " + std::to_string(input.runs.size()) + " runs; compare takes at most " +
                         std::to_string(MOST_RUNS_COMPARED) + " an input");
    return input;
}

std::vector<std::string> FrameWarningLines(const CompareInput& input) {
    std::vector<std::string> lines;
    for (const FrameWarning& warning : input.frameWarnings) {
        std::string line = warning.line;
        // The share is added just when some runs lack the warning: 2 of 5 runs gives " (2 of 5
        // runs)", while 5 of 5 leaves the line bare.
        if (static_cast<std::size_t>(warning.runs) < input.runs.size())
            line +=
                " (" + std::to_string(warning.runs) + " of " + std::to_string(input.runs.size()) + " runs)";
        lines.push_back(PrintableText(line));
    }
    return lines;
}

std::string CutShortLine(const CutShortRun& run) {
    // A record may say it was cut short where its cells do not show it (its frames did).
    const std::string how = CutShortText(run.reach);
    return PrintableText("cut short: " + run.source + ": " + (how.empty() ? "so its record says" : how));
}

std::vector<std::string> InputConditionWarnings(const CompareInput& input) {
    std::vector<std::string> lines;
    for (const std::string& line : ConditionWarnings(input.conditions, input.renderer))
        lines.push_back(PrintableText(line));
    return lines;
}

// Builds two lists in step, so that names[i] is the letter of the input described by drawn[i],
// then hands them to the overload that words the line.
std::string DifferentRenderersLine(const std::vector<CompareInput>& inputs) {
    std::vector<DrawnOn> drawn;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        drawn.push_back({inputs[i].renderer, inputs[i].wineOpenGL});
        names.push_back(InputName(i));
    }
    return PrintableText(DifferentRenderersLine(drawn, names));
}

std::string InputName(std::size_t input) {
    // Bijective base 26: A..Z, AA..ZZ, AAA...
    std::string name;
    // The n - 1 makes up for having no zero digit. Input 25 gives Z; input 26 starts at n = 27,
    // puts down A, goes on with n = 1, puts A in front and ends as AA.
    for (std::size_t n = input + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// Takes over the inputs and fills tables indexed by sequence, threshold, cell and input. At least
// one run per input is expected, as LoadCompareInput ensures.
Comparison Compare(std::vector<CompareInput> inputs) {
    Comparison result;
    result.inputs = std::move(inputs);
    const std::size_t count = result.inputs.size();
    // All tables get their full size before any is filled, since JudgeCells keeps pointers into
    // the verdicts.
    result.cells.assign(
        2, std::vector<std::vector<std::vector<CellStats>>>(
               2, std::vector<std::vector<CellStats>>(CELL_COUNT, std::vector<CellStats>(count))));
    result.verdicts.assign(
        2, std::vector<std::vector<std::vector<CellVerdict>>>(
               2, std::vector<std::vector<CellVerdict>>(CELL_COUNT, std::vector<CellVerdict>(count))));
    result.summary.assign(2, std::vector<SequenceVerdict>(count));
    result.spread.assign(2, std::vector<SequenceSpread>(count));
    // Within a sequence, the cells of all inputs are summarised before any judging, because the
    // spread and both verdict steps read them, including those of input 0.
    for (std::size_t s = 0; s < 2; ++s) {
        for (std::size_t t = 0; t < 2; ++t) {
            for (std::size_t c = 0; c < CELL_COUNT; ++c) {
                for (std::size_t i = 0; i < count; ++i) {
                    std::vector<std::int32_t> counts;
                    for (const ReportTables& run : result.inputs[i].runs)
                        counts.push_back(Counts(run, s, t)[c]);
                    result.cells[s][t][c][i] = SummariseCell(counts);
                }
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            result.spread[s][i] = Spread(result, s, i);
            // The first input is the baseline: it gets a spread, but its verdicts and summary keep
            // their defaults.
            if (i == 0) continue;
            // Both calls fill the same summary entry, this one the cell counts and the next one
            // the ratio, interval and call. differentCells is counted up from its default, so each
            // entry must be judged once.
            JudgeCells(result, s, i, result.summary[s][i]);
            JudgeSequence(result, s, i, result.summary[s][i]);
        }
    }
    return result;
}
