/*
 * Condenses the cost models of an input's traced runs into one summary per sequence and cell, and
 * builds the name a legend gives the input. SummariseModels gathers the runs that modelled a cell,
 * each with its index into the input's models, and hands them to Summarise, which takes medians
 * and picks the run to plot. The throughputs of the cells then become one geometric mean per
 * sequence. Missing figures are left out on the way and never counted as zero, so the medians of
 * one cell can rest on different numbers of runs.
 */
#include "results/core/compare_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "results/core/rank_test.h"

namespace {

// Takes a copy because MedianOfSorted needs its values in order; the callers here see to it that
// there is at least one value.
double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return MedianOfSorted(values);
}

// Empty values are dropped, not read as 0: {empty, 4, 6, 9} gives 6. With none present the result
// is empty too.
std::optional<double> MedianOfPresent(const std::vector<std::optional<double>>& values) {
    std::vector<double> present;
    for (const auto& value : values)
        if (value) present.push_back(*value);
    if (present.empty()) return std::nullopt;
    return MedianOf(present);
}

// The list must hold at least one run, as its front is read below; SummariseModels skips cells
// that no run modelled.
CellModelSummary Summarise(const std::vector<std::pair<std::size_t, const CellModel*>>& runs) {
    CellModelSummary summary;
    summary.runs = static_cast<int>(runs.size());
    std::vector<std::pair<double, std::size_t>> costs;
    std::vector<double> fixed, submit, present, report50, report30;
    std::vector<std::optional<double>> at20, at33, device, scatterMs, scatter;
    for (const auto& [run, cell] : runs) {
        // A per-sprite cost is taken to come with a fixed cost, which is read here without a check
        // of its own.
        if (cell->perSpriteNs) {
            costs.emplace_back(*cell->perSpriteNs, run);
            fixed.push_back(*cell->fixedMs);
        }
        scatterMs.push_back(cell->scatterMs);
        scatter.push_back(cell->scatter);
        submit.push_back(cell->submitShare);
        present.push_back(cell->presentShare);
        at20.push_back(cell->countAt20ms);
        at33.push_back(cell->countAt33ms);
        device.push_back(cell->deviceShare);
        // A count of 0 means the run did not reach the threshold, and would pull the median down.
        if (cell->report50 > 0) report50.push_back(cell->report50);
        if (cell->report30 > 0) report30.push_back(cell->report30);
    }
    summary.fittedRuns = static_cast<int>(costs.size());
    summary.plottedRun = runs.front().first;
    if (!costs.empty()) {
        // Pairs sort by cost and then by run index, so among equal costs the earlier run comes
        // first and the choice of the plotted run is repeatable.
        std::sort(costs.begin(), costs.end());
        std::vector<double> values;
        for (const auto& cost : costs) values.push_back(cost.first);
        summary.perSpriteNs = MedianOfSorted(values);
        summary.perSpriteMinNs = values.front();
        summary.perSpriteMaxNs = values.back();
        // Sample deviation (divided by n - 1) over the mean: costs of 90 and 110 have mean 100 and
        // squares 200, so sqrt(200 / 1) / 100 = 0.14.
        if (values.size() >= 2) {
            double mean = 0, squares = 0;
            for (double v : values) mean += v;
            mean /= static_cast<double>(values.size());
            for (double v : values) squares += (v - mean) * (v - mean);
            summary.spread =
                mean > 0 ? std::sqrt(squares / static_cast<double>(values.size() - 1)) / mean : 0;
        }
        // The run in the middle (the lower of the two middle ones for an even count) stands for the input.
        summary.plottedRun = costs[(costs.size() - 1) / 2].second;
        // A median of its own, so it need not come from the run that is plotted.
        summary.fixedMs = MedianOf(fixed);
        // Nanoseconds per sprite turned round: 250 ns gives 4,000,000 sprites a second. A cost of
        // zero or less has no rate and leaves it empty.
        if (*summary.perSpriteNs > 0) summary.spritesPerSecond = 1e9 / *summary.perSpriteNs;
    }
    // plottedRun indexes the input's models, not this list, which lacks the runs without the cell;
    // hence the search.
    for (const auto& [run, cell] : runs) {
        if (run != summary.plottedRun) continue;
        summary.frames = cell->frames;
        if (runs.size() == 1) {
            summary.perSpriteLowNs = cell->perSpriteLowNs;
            summary.perSpriteHighNs = cell->perSpriteHighNs;
            summary.confidence = cell->confidence;
        }
    }
    summary.countAt20ms = MedianOfPresent(at20);
    summary.countAt33ms = MedianOfPresent(at33);
    summary.report50 = report50.empty() ? 0 : MedianOf(report50);
    summary.report30 = report30.empty() ? 0 : MedianOf(report30);
    summary.scatterMs = MedianOfPresent(scatterMs);
    summary.scatter = MedianOfPresent(scatter);
    summary.submitShare = MedianOf(submit);
    summary.presentShare = MedianOf(present);
    summary.deviceShare = MedianOfPresent(device);
    // Must follow the median of the device shares: it is true only when no run had one.
    summary.boundFromPresent = !summary.deviceShare;
    summary.bound = BoundOf(summary.deviceShare, summary.presentShare);
    return summary;
}

}  // namespace

std::optional<InputModel> SummariseModels(const CompareInput& input) {
    if (input.models.empty()) return std::nullopt;
    InputModel model;
    model.runs = static_cast<int>(input.models.size());
    for (std::size_t s = 0; s < 2; ++s) {
        std::vector<double> rates;
        for (std::size_t c = 0; c < CELL_COUNT; ++c) {
            std::vector<std::pair<std::size_t, const CellModel*>> runs;
            // The pointers reach into input.models, which outlives them, so no cell is copied.
            for (std::size_t r = 0; r < input.models.size(); ++r)
                if (const auto& cell = input.models[r].sequences[s].cells[c]) runs.emplace_back(r, &*cell);
            if (runs.empty()) continue;
            model.cells[s][c] = Summarise(runs);
            // Only cells with a rate enter the sequence's mean, and headlineCells tells how many
            // did.
            if (model.cells[s][c]->spritesPerSecond) rates.push_back(*model.cells[s][c]->spritesPerSecond);
        }
        model.spritesPerSecond[s] = GeometricMean(rates);
        model.headlineCells[s] = static_cast<int>(rates.size());
    }
    return model;
}

std::string InputLegend(const CompareInput& input) {
    // The last part of the path as given ("runs/gl/" names "gl"), so that two inputs of one program differ.
    std::string name = input.label;
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    // Both kinds of separator count, so "C:\runs\gl" gives "gl" on every system.
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    // Without a program, as for a bare report, the name stands alone; without a driver only the
    // brackets are dropped.
    if (input.program.empty()) return name;
    return input.program + (input.driver.empty() ? "" : " (" + input.driver + ")") + ", " + name;
}
