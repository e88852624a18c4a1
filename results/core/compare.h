// Comparing runs: every input is one configuration run once or several times; each cell is summarised
// by the median of the runs that reached it, and each input is set against the first: per cell by a
// rank test over the runs (is the difference beyond the run-to-run noise, and how sure is that), per
// sequence by the geometric mean of the cell ratios with its interval (rank_test.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "results/core/cost_model.h"
#include "results/core/report_reader.h"
#include "results/core/run_reach.h"
#include "results/system/machine_conditions.h"
#include "results/system/renderer_query.h"
#include "results/system/system_info.h"

// A zero cell was not reached; it takes no part in medians, spreads, ratios and tests.
struct CellStats {
    int reached = 0;  // runs with a non-zero count
    double median = 0;
    std::int32_t min = 0;
    std::int32_t max = 0;
    double spread = 0;  // the counts' coefficient of variation (standard deviation / mean); 0 below 2 runs
};

CellStats SummariseCell(const std::vector<std::int32_t>& counts);
// b against a; empty when either was not reached.
std::optional<double> Ratio(const CellStats& a, const CellStats& b);

// One cell of an input against the same cell of the first input.
struct CellVerdict {
    std::optional<double> ratio;      // of the medians; empty when either input did not reach the cell
    std::optional<double> p;          // the rank test's two-sided p over the runs that reached the cell
    std::optional<double> pAdjusted;  // p adjusted for the number of cells tested in the sequence
    // The Benjamini-Hochberg call at SIGNIFICANCE, decided on whole numbers (pAdjusted <= SIGNIFICANCE
    // agrees with it); empty when there are too few runs to tell (or no ratio).
    std::optional<bool> different;
};

// One sequence of an input against the first. A run's level is the geometric mean of its counts over
// the cells that every run of both inputs reached; the sequence's ratio is the Hodges-Lehmann estimate
// of the level ratio (the median, over every pair of runs, of the geometric mean of the cell ratios:
// for one run a side, simply that geometric mean), with its interval; the call is the rank test's on
// the levels (with tied levels the interval can touch 1 where the test tells them apart).
struct SequenceVerdict {
    int runsA = 0, runsB = 0;
    int cells = 0;  // cells every run of both reached
    std::optional<double> ratio;
    std::optional<double> low, high;  // the interval; empty when there are too few runs
    double confidence = 0;            // the interval's coverage: exact without ties, at least this with them
    std::optional<double> p;          // the rank test's on the levels; empty with too few runs or no cell
    std::optional<bool> different;    // p <= SIGNIFICANCE; empty without a p
    int testedCells = 0;              // cells with a verdict
    int differentCells = 0;           // of those, called different
    bool enoughRuns = false;          // these run counts can tell a difference at all (rank_test.h)
};

// The run-to-run spread of one input over one sequence: the cells' coefficients of variation, and that
// of the runs' levels (each run's geometric mean over the cells every run of the input reached), which
// is what the sequence's verdict works on.
struct SequenceSpread {
    int cells = 0;  // cells reached by at least two runs
    double median = 0;
    double largest = 0;
    int largestCell = 0;          // 0..23
    int largestThreshold = 0;     // 0: 50 fps, 1: 30 fps
    std::optional<double> level;  // empty below two runs or without a cell every run reached
};

// A run of an input that was cut short: its cells take part where it reached them, like any run's,
// but it is named, so that it never passes for a whole run.
struct CutShortRun {
    std::string source;  // the record or report (valid UTF-8)
    RunReach reach;
};

// A warning about how an input's frames reached the screen (paced by the display, presents that showed
// nothing), with how many of its runs it holds for.
struct FrameWarning {
    std::string line;  // "warning: ..."
    int runs = 0;
};

struct CompareInput {
    std::string label;  // the path as given on the command line (valid UTF-8)
    std::vector<ReportTables> runs;
    std::vector<std::string> notes;  // runs left out, and why
    std::string program;
    std::string driver;  // as the records name it ("OpenGL"); empty for a bare report
    std::optional<MachineInfo> machine;
    std::optional<RendererInfo> renderer;
    std::optional<RendererInfo> wineOpenGL;
    // The cost model of each traced run among `runs`, and which record it came from.
    std::vector<RunModel> models;
    std::vector<std::string> modelSources;
    std::vector<CutShortRun> cutShortRuns;
    // Each record's conditions, one per run of `runs` that came from a record (unknown for a record
    // written before they were kept); empty for a bare report.
    std::vector<std::optional<MachineConditions>> conditions;
    std::vector<FrameWarning> frameWarnings;
};

// The input's "warning: ..." lines for the conditions that bent its counts (run_conditions.h).
std::vector<std::string> InputConditionWarnings(const CompareInput& input);
// "The inputs ran on different renderers: ..." (run_conditions.h), or empty.
std::string DifferentRenderersLine(const std::vector<CompareInput>& inputs);

// The input's frame warnings as lines (printable), each followed by "(k of n runs)" when it does not
// hold for all of them.
std::vector<std::string> FrameWarningLines(const CompareInput& input);

// "cut short: SOURCE: how far it got", one line (printable) for each cut-short run of an input.
std::string CutShortLine(const CutShortRun& run);

// The most runs an input may hold. The exact rank test's work grows with about the fourth power of the
// runs: two inputs of 100 runs take about 2 s here, of 150 about 15 s, of 200 well over a minute.
inline constexpr std::size_t MOST_RUNS_COMPARED = 150;

// A report, a run record or a folder of run records. Failed runs are left out with a note; an input
// with no run left, or with more than MOST_RUNS_COMPARED, throws InputError. A traced record's frames
// are read from beside it and modelled; a frames file that cannot be read throws InputError.
CompareInput LoadCompareInput(const std::string& path);

// "A".."Z", then "AA", "AB", ...: a name for every input, however many.
std::string InputName(std::size_t input);

// Every cell of both sequences, per threshold, for every input: cells[sequence][threshold][cell][input],
// threshold 0 is 50 fps and 1 is 30 fps. verdicts has the same shape (input 0's entries stay empty);
// summary[sequence][input] and spread[sequence][input] likewise.
struct Comparison {
    std::vector<CompareInput> inputs;
    std::vector<std::vector<std::vector<std::vector<CellStats>>>> cells;
    std::vector<std::vector<std::vector<std::vector<CellVerdict>>>> verdicts;
    std::vector<std::vector<SequenceVerdict>> summary;
    std::vector<std::vector<SequenceSpread>> spread;
};

Comparison Compare(std::vector<CompareInput> inputs);
