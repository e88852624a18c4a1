/*
 * Writes the cost model as plain text and as JSON. ModelCompareText summarises each input and
 * prints its table through ModelTableText, followed by the ratio to the first traced input;
 * ModelSequenceJson gives the same cells with unrounded numbers. The small formatters are shared
 * with the HTML page, so a change to one alters both. Values the model could not derive stay
 * visible as absent: a dash or "not fitted" in the text, null in the JSON.
 */
#include "results/core/model_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "results/core/compare_text.h"
#include "results/core/printable_text.h"
#include "results/core/report_names.h"

using nlohmann::json;

namespace {

// Text that is already wide enough comes back whole, never cut. Width is counted in bytes, so
// alignment holds for single-byte characters.
std::string Pad(std::string text, std::size_t width, bool right = false) {
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

std::string Count(std::optional<double> value) {
    return value ? FormatCount(std::round(*value)) : "-";
}

// Shows the best measure of uncertainty there is: the confidence interval when both its ends are
// known, else the range and spread over several fitted runs, else the bare value.
std::string PerSprite(const CellModelSummary& cell) {
    if (!cell.perSpriteNs) return "not fitted";
    std::string text = FormatNanoseconds(*cell.perSpriteNs);
    if (cell.perSpriteLowNs && cell.perSpriteHighNs)
        text += " [" + FormatNanoseconds(*cell.perSpriteLowNs) + ".." +
                FormatNanoseconds(*cell.perSpriteHighNs) + "]";
    else if (cell.fittedRuns > 1)
        text += " [" + FormatNanoseconds(cell.perSpriteMinNs) + ".." +
                FormatNanoseconds(cell.perSpriteMaxNs) + ", " + FormatShare(cell.spread) + "]";
    return text;
}

// Writes null for an absent value instead of dropping the key, so every cell has the same keys.
template <typename T>
json Optional(const std::optional<T>& value) {
    return value ? json(*value) : json(nullptr);
}

}  // namespace

// The unit is chosen by magnitude, so a negative slope gets the same unit as a positive one: 850
// gives "850 ns", 1234 gives "1.23 us".
std::string FormatNanoseconds(double nanoseconds) {
    char text[32];
    if (std::fabs(nanoseconds) >= 1000)
        std::snprintf(text, sizeof text, "%.3g us", nanoseconds / 1000);
    else
        std::snprintf(text, sizeof text, "%.0f ns", nanoseconds);
    return text;
}

// Three significant digits with a suffix: 1234567 gives "1.23M", 45600 gives "45.6k".
std::string FormatRate(double perSecond) {
    char text[32];
    if (perSecond >= 1e6)
        std::snprintf(text, sizeof text, "%.3gM", perSecond / 1e6);
    else if (perSecond >= 1e3)
        std::snprintf(text, sizeof text, "%.3gk", perSecond / 1e3);
    else
        std::snprintf(text, sizeof text, "%.3g", perSecond);
    return text;
}

// Takes a fraction, not a percentage. Small shares keep one decimal so that they do not all round
// to the same figure: 0.056 gives "5.6 %", 0.5 gives "50 %".
std::string FormatShare(double share) {
    char text[32];
    std::snprintf(text, sizeof text, share < 0.1 ? "%.1f %%" : "%.0f %%", 100 * share);
    return text;
}

// Explains the columns of ModelTableText under their printed names, so a renamed or added column
// needs a change here as well.
std::string ModelLegendText() {
    return "Cost model of traced runs, per ramp: frame time = fixed + per sprite x sprites (a frame's time "
           "runs "
           "from its\n"
           "start to the next frame's; Theil-Sen line). per sprite: with its 95 % interval for one run, with "
           "min..max and\n"
           "spread over several. 20 ms, 33.3 ms: the sprites a frame holds by the line, beside the report's "
           "50 "
           "and 30 fps\n"
           "counts (in brackets). scatter: median distance of a frame from the line. submit, present, "
           "device: "
           "median\n"
           "shares of a frame in the ramp's upper half spent in Cls and the sprite loop, in the present, and "
           "by the\n"
           "device. bound: device when the device is busy for more than half of a frame, else processor; "
           "without\n"
           "device times the present's share stands in, marked (present). Not judged: the verdicts are on "
           "the counts.\n";
}

// The heads and the cells of each row are matched by position alone. A new column has to go into
// both lists at the same place, since the width loop reads row[k] for every head.
std::string ModelTableText(const InputModel& model, std::size_t sequence) {
    const std::vector<std::string> head = {"cell",      "frames",  "fixed",   "per sprite",
                                           "sprites/s", "20 ms",   "33.3 ms", "scatter",
                                           "submit",    "present", "device",  "bound"};
    std::vector<std::vector<std::string>> rows;
    bool unfitted = false;
    for (std::size_t c = 0; c < CELL_COUNT; ++c) {
        const auto& cell = model.cells[sequence][c];
        if (!cell) continue;
        // Holds the dash unless a fitted value overwrites it.
        char fixed[32] = "-";
        if (cell->fixedMs) std::snprintf(fixed, sizeof fixed, "%.2f ms", *cell->fixedMs);
        // A single cell without a slope is enough to bring in the explanation below the table.
        unfitted = unfitted || !cell->perSpriteNs;
        rows.push_back({CellName(static_cast<int>(c)), std::to_string(cell->frames), fixed, PerSprite(*cell),
                        cell->spritesPerSecond ? FormatRate(*cell->spritesPerSecond) : "-",
                        Count(cell->countAt20ms) + " (" + FormatCount(cell->report50) + ")",
                        Count(cell->countAt33ms) + " (" + FormatCount(cell->report30) + ")",
                        cell->scatter ? FormatShare(*cell->scatter) : "-", FormatShare(cell->submitShare),
                        FormatShare(cell->presentShare),
                        cell->deviceShare ? FormatShare(*cell->deviceShare) : "-",
                        std::string(BoundName(cell->bound)) + (cell->boundFromPresent ? " (present)" : "")});
    }
    std::ostringstream out;
    // Without rows the table would be a bare header, so a sentence takes its place.
    if (rows.empty()) {
        out << "  no ramp of this sequence has the three frames a line needs\n";
        return out.str();
    }
    // Each column is as wide as its longest entry, the head included, so all rows must be
    // collected before the first is printed.
    std::vector<std::size_t> widths(head.size());
    for (std::size_t k = 0; k < head.size(); ++k) {
        widths[k] = head[k].size();
        for (const auto& row : rows) widths[k] = std::max(widths[k], row[k].size());
    }
    // Columns 1 to 3, which are frames, fixed and per sprite, are aligned right; the cell name and
    // everything from sprites/s onwards are aligned left.
    const auto line = [&](const std::vector<std::string>& row) {
        out << "  ";
        for (std::size_t k = 0; k < row.size(); ++k)
            out << Pad(row[k], widths[k], k > 0 && k < 4) << (k + 1 < row.size() ? "  " : "");
        out << "\n";
    };
    line(head);
    for (const auto& row : rows) line(row);
    if (unfitted)
        out << "  not fitted: every frame of the ramp" << (model.runs > 1 ? " in each run" : "")
            << " has one sprite count, so no two give a slope and there is no line\n";
    // The rate is absent when the sequence has no headline, and the line goes with it.
    if (model.spritesPerSecond[sequence])
        out << "  headline: " << FormatRate(*model.spritesPerSecond[sequence])
            << " sprites per second (geometric mean over " << model.headlineCells[sequence] << " cells)\n";
    return out.str();
}

std::string ModelCompareText(const Comparison& comparison, std::size_t sequence) {
    std::ostringstream out;
    // Base of the ratios: the first traced input, kept as a copy because model lives for one pass
    // of the loop. It stays the base even without a rate for this sequence, and then no ratio is
    // printed.
    std::optional<InputModel> first;
    std::string firstName;
    for (std::size_t i = 0; i < comparison.inputs.size(); ++i) {
        const std::optional<InputModel> model = SummariseModels(comparison.inputs[i]);
        if (!model) continue;
        out << "  " << InputName(i) << " " << PrintableText(InputLegend(comparison.inputs[i]))
            << ": cost model of " << model->runs << (model->runs == 1 ? " traced run" : " traced runs")
            << "\n"
            << ModelTableText(*model, sequence);
        if (!first) {
            first = model;
            firstName = InputName(i);
        } else if (first->spritesPerSecond[sequence] && model->spritesPerSecond[sequence]) {
            out << "  " << InputName(i) << "/" << firstName << " headline sprites per second "
                << FormatRatio(*model->spritesPerSecond[sequence] / *first->spritesPerSecond[sequence])
                << "\n";
        }
    }
    return out.str();
}

// Cells without a model are omitted, so a reader has to find a cell by its "cell" name and not by
// its position in the array.
json ModelSequenceJson(const InputModel& model, std::size_t sequence) {
    json cells = json::array();
    for (std::size_t c = 0; c < CELL_COUNT; ++c) {
        const auto& cell = model.cells[sequence][c];
        if (!cell) continue;
        json interval = nullptr;
        // The interval is written whole or as null; one known end alone is not reported.
        if (cell->perSpriteLowNs && cell->perSpriteHighNs)
            interval = {{"low", *cell->perSpriteLowNs},
                        {"high", *cell->perSpriteHighNs},
                        {"confidence", cell->confidence}};
        json range = nullptr;
        // The minimum and maximum are plain numbers that mean something only after a fit, so
        // perSpriteNs decides whether they are written.
        if (cell->perSpriteNs) range = {{"min", cell->perSpriteMinNs}, {"max", cell->perSpriteMaxNs}};
        // The spread likewise needs at least two fitted runs; with one it is null, which keeps
        // "not measurable" apart from a true spread of 0.
        cells.push_back({{"cell", CellName(static_cast<int>(c))},
                         {"runs", cell->runs},
                         {"fittedRuns", cell->fittedRuns},
                         {"frames", cell->frames},
                         {"fixedMs", Optional(cell->fixedMs)},
                         {"perSpriteNs", Optional(cell->perSpriteNs)},
                         {"perSpriteInterval", interval},
                         {"perSpriteRange", range},
                         {"perSpriteSpread", cell->fittedRuns >= 2 ? json(cell->spread) : json(nullptr)},
                         {"spritesPerSecond", Optional(cell->spritesPerSecond)},
                         {"countAt20ms", Optional(cell->countAt20ms)},
                         {"countAt33ms", Optional(cell->countAt33ms)},
                         {"report50", cell->report50},
                         {"report30", cell->report30},
                         {"scatterMs", Optional(cell->scatterMs)},
                         {"scatter", Optional(cell->scatter)},
                         {"shares",
                          {{"submit", cell->submitShare},
                           {"present", cell->presentShare},
                           {"device", Optional(cell->deviceShare)}}},
                         {"bound", BoundName(cell->bound)},
                         {"boundFrom", cell->boundFromPresent ? "present" : "device"}});
    }
    // Sequences are numbered from 1 in the output: index 0 is written as 1.
    return {{"sequence", sequence + 1},
            {"spritesPerSecond", Optional(model.spritesPerSecond[sequence])},
            {"headlineCells", model.headlineCells[sequence]},
            {"cells", cells}};
}
