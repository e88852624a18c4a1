// One input's cost model over its traced runs (cost_model.h): per cell, the median of the runs'
// figures with their spread, and the run whose frames stand for the input on the page. Nothing here
// judges: compare's verdicts are on the counts alone.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "results/core/compare.h"
#include "results/core/cost_model.h"

struct CellModelSummary {
    int runs = 0;        // traced runs that modelled the cell
    int fittedRuns = 0;  // of those, the runs with a line (their ramp had two sprite counts or more)
    int frames = 0;      // the median run's frames
    // The line's figures over the fitted runs; empty when no run was fitted.
    std::optional<double> perSpriteNs;  // median over the runs
    double perSpriteMinNs = 0, perSpriteMaxNs = 0;
    double spread = 0;  // of the per-sprite cost over the runs (coefficient of variation); 0 below 2 runs
    // One run: its interval (cost_model.h); several: the spread says more, and none is given.
    std::optional<double> perSpriteLowNs, perSpriteHighNs;
    double confidence = 0;
    std::optional<double> fixedMs;
    std::optional<double> spritesPerSecond;
    std::optional<double> countAt20ms, countAt33ms;
    double report50 = 0, report30 = 0;  // medians of the runs' counts that reached the cell; 0 for none
    std::optional<double> scatterMs, scatter;
    double submitShare = 0, presentShare = 0;
    std::optional<double> deviceShare;
    Bound bound = Bound::Processor;  // from the median shares, by the cell's rule
    bool boundFromPresent = false;   // no run of the cell had device times
    std::size_t plottedRun = 0;  // index into CompareInput::models: the fitted run of median per-sprite cost
                                 // (the first run when none was fitted)
};

struct InputModel {
    int runs = 0;
    std::array<std::array<std::optional<CellModelSummary>, CELL_COUNT>, 2> cells;
    std::array<std::optional<double>, 2> spritesPerSecond;  // the geometric mean over the cells
    std::array<int, 2> headlineCells{};
};

// Empty for an input without traced runs.
std::optional<InputModel> SummariseModels(const CompareInput& input);

// "spritebench-gl (OpenGL), runs-gl": how legends name an input, by its program, driver and the last
// part of its path; a bare report by its file name.
std::string InputLegend(const CompareInput& input);
