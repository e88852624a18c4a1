// Comparing runs: every input is one configuration run once or several times; each cell is summarised
// by the median of the runs that reached it, and each input is set against the first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/renderer_query.h"
#include "platform/services/system_info.h"
#include "results/core/report_reader.h"

// A zero cell was not reached; it takes no part in medians, spreads and ratios.
struct CellStats {
    int reached = 0;  // runs with a non-zero count
    double median = 0;
    std::int32_t min = 0;
    std::int32_t max = 0;
};

CellStats SummariseCell(const std::vector<std::int32_t>& counts);
// b against a; empty when either was not reached.
std::optional<double> Ratio(const CellStats& a, const CellStats& b);
// True when the two inputs' ranges overlap and at least one of them has a spread (two or more runs
// reached the cell): the difference is then within the run-to-run noise.
bool WithinSpread(const CellStats& a, const CellStats& b);
// Empty for no ratios.
std::optional<double> GeometricMean(const std::vector<double>& ratios);

struct CompareInput {
    std::string label;  // as given on the command line
    std::vector<ReportTables> runs;
    std::vector<std::string> notes;  // runs left out, and why
    std::string program;
    std::optional<MachineInfo> machine;
    std::optional<RendererInfo> renderer;
    std::optional<RendererInfo> wineOpenGL;
};

// A report, a run record or a folder of run records. Failed runs are left out with a note; an input
// with no run left throws InputError.
CompareInput LoadCompareInput(const std::string& path);

// Every cell of both sequences, per threshold, for every input: cells[sequence][threshold][cell][input],
// threshold 0 is 50 fps and 1 is 30 fps.
struct Comparison {
    std::vector<CompareInput> inputs;
    std::vector<std::vector<std::vector<std::vector<CellStats>>>> cells;
    // summary[sequence][input]: geometric mean of input's ratios against the first over the cells both
    // reached, and how many cells that was.
    std::vector<std::vector<std::optional<double>>> geometricMean;
    std::vector<std::vector<int>> commonCells;
};

Comparison Compare(std::vector<CompareInput> inputs);

// "8100", "8150.5": medians of an even number of runs may fall between counts.
std::string FormatCount(double value);
std::string FormatRatio(double ratio);
// One line per input naming its runs, machine and renderer.
std::string DescribeInput(const CompareInput& input);
std::string CompareText(const Comparison& comparison);
