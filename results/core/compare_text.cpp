// The comparison as terminal text: the inputs, then per sequence a table of every cell with each input's
// median, spread, ratio and verdict, and the sequence's verdict and run-to-run spread below it.
#include "results/core/compare_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "results/core/printable_text.h"
#include "results/core/model_text.h"
#include "results/core/rank_test.h"
#include "results/core/renderer_facts.h"
#include "results/core/report_names.h"

namespace {

// The width is counted in bytes, and a longer text is returned whole, never cut.
std::string Pad(std::string text, std::size_t width) {
    if (text.size() < width) text += std::string(width - text.size(), ' ');
    return text;
}

// One decimal below a tenth, none from there on: 0.034 gives "3.4 %", 0.25 gives "25 %".
std::string Percent(double fraction) {
    char text[32];
    std::snprintf(text, sizeof text, fraction < 0.1 ? "%.1f %%" : "%.0f %%", 100 * fraction);
    return text;
}

// Equal counts are given once: 1 and 1 give "1 run a side", 3 and 4 give "3 and 4 runs".
std::string Runs(int a, int b) {
    if (a == b) return std::to_string(a) + (a == 1 ? " run a side" : " runs a side");
    return std::to_string(a) + " and " + std::to_string(b) + " runs";
}

// An interval's end: two decimals, or as many more as it takes not to show an end that is not 1 as
// 1.00, so that an interval that leaves out 1 never reads as touching it.
std::string FormatBound(double ratio) {
    char text[32];
    int decimals = 2;
    do {
        // The text is read back to see whether it shows 1: 1.0004 prints as 1.00, then 1.000, then
        // 1.0004, and stops there. An exact 1 stops at once, and after six decimals the text is
        // kept even if it still reads as 1.
        std::snprintf(text, sizeof text, "%.*f", decimals, ratio);
    } while (ratio != 1 && std::strtod(text, nullptr) == 1 && ++decimals <= 6);
    return text;
}

// The leading space lets the name be joined straight onto a cell's.
std::string ThresholdName(std::size_t threshold) {
    return threshold == 0 ? " 50 fps" : " 30 fps";
}

std::string PadLeft(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// One table cell in its parts: median, [min..max], (k/n), and for inputs after the first the ratio, the
// mark and p. Each part is a column of its own, so that every number stands under its like.
enum CellPart { MEDIAN, RANGE, REACHED, RATIO, MARK, P, PART_COUNT };
using CellParts = std::array<std::string, PART_COUNT>;

// Parts that do not apply stay empty; a part that is empty in every row ends up with width 0 and
// so without a column.
CellParts CellText(const Comparison& comparison, std::size_t s, std::size_t t, std::size_t c, std::size_t i) {
    const CellStats& stats = comparison.cells[s][t][c][i];
    CellParts parts;
    parts[MEDIAN] = stats.reached ? FormatCount(stats.median) : "0";
    // Left out when all counts agree, which covers a cell reached by a single run.
    if (stats.reached && stats.min != stats.max)
        parts[RANGE] = "[" + std::to_string(stats.min) + ".." + std::to_string(stats.max) + "]";
    // Shown only when some runs reached the cell and others did not; a cell that none reached says
    // so with its median of "0".
    const std::size_t runs = comparison.inputs[i].runs.size();
    if (stats.reached && static_cast<std::size_t>(stats.reached) < runs)
        parts[REACHED] = "(" + std::to_string(stats.reached) + "/" + std::to_string(runs) + ")";
    // The first input has no verdict, so its ratio, mark and p stay empty and take no room.
    if (i == 0) return parts;
    const CellVerdict& verdict = comparison.verdicts[s][t][c][i];
    parts[RATIO] = verdict.ratio ? FormatRatio(*verdict.ratio) : "-";
    parts[MARK] = VerdictMark(verdict);
    // This is the cell's own p, while the mark beside it follows the value adjusted for all the
    // cells tested. So "~" next to p=0.03 is no contradiction.
    if (verdict.p) parts[P] = "p=" + FormatP(*verdict.p);
    return parts;
}

// An input's block of columns: numbers right-aligned, the bracketed parts and p left-aligned; a part
// no row has takes no room. The header names the input over its medians and the ratio over the ratios.
struct InputColumns {
    // A width of 0 means the column does not exist. CompareText must have raised the widths to the
    // longest text of each part before Row or Header is called, or the columns will not line up.
    std::array<std::size_t, PART_COUNT> widths{};

    // Every part present is padded to its width and gets its gap even when its text is empty, so
    // all the rows of a block are equally long. The ratio has two spaces before it, which sets the
    // comparison apart from the counts.
    std::string Row(const CellParts& parts) const {
        std::string row;
        for (int k = 0; k < PART_COUNT; ++k) {
            if (widths[k] == 0) continue;
            if (k != MEDIAN) row += k == RATIO ? "  " : " ";
            row += k == MEDIAN || k == RATIO ? PadLeft(parts[k], widths[k]) : Pad(parts[k], widths[k]);
        }
        return row;
    }
    // Built through Row, so the letter lands right-aligned over the medians and "B/A" over the
    // ratios by the same rules as the numbers.
    std::string Header(const std::string& name) const {
        CellParts parts;
        parts[MEDIAN] = name;
        if (widths[RATIO]) parts[RATIO] = name + "/A";
        return Row(parts);
    }
};

}  // namespace

// The median of an even number of runs can fall between two counts: 120 prints as "120", 120.5 as
// "120.5".
std::string FormatCount(double value) {
    char text[48];
    if (value == std::floor(value))
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Always two decimals, so 1.004 shows as 1.00; an interval's ends go through FormatBound instead,
// where that would mislead.
std::string FormatRatio(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

// Two significant digits: 0.0286 gives "0.029". Below 0.001 only the limit is given.
std::string FormatP(double p) {
    if (p < 0.001) return "<0.001";
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", p);
    return text;
}

// The order matters: without a ratio there is nothing to mark, and an empty call must be caught as
// "?" before its value is read.
std::string VerdictMark(const CellVerdict& verdict) {
    if (!verdict.ratio) return "";
    if (!verdict.different) return "?";
    return *verdict.different ? "*" : "~";
}

// The numbers are plain text and do not follow the constants: a change of SIGNIFICANCE or of the
// cell count has to be made here too. The 48 is 24 cells at two thresholds, and 0.05/48 is about
// 0.00104.
std::string VerdictLegend() {
    return "* different from A beyond the run-to-run noise: the cell's p stays at 0.05 or less when "
           "adjusted\n"
           "  for the number of cells compared (Benjamini-Hochberg), so that a cell differing alone among "
           "48\n"
           "  needs p <= 0.05/48, about 0.001\n"
           "~ not told apart from A: the difference may be noise\n"
           "? too few runs reached the cell for any outcome to give p <= 0.05 (it takes 4 against 4, "
           "or\n"
           "  3 against 4, 2 against 5, 1 against 19)\n"
           "p = the rank test's two-sided p-value for the cell (Mann-Whitney, exact)\n";
}

std::string CutShortNote() {
    return "Runs cut short (named with their inputs) count only in the cells they reached (k/n): their\n"
           "zero cells are stages never run, not counts.\n";
}

// Builds the verdict in stages and returns as soon as there is nothing more to say: without a
// ratio after the first clause, with too few runs after the ratio and its cells. Only a sequence
// with a p gets the call and the tally of cells.
std::string SequenceVerdictText(const SequenceVerdict& verdict, const std::string& name) {
    std::ostringstream out;
    out << name << "/A ";
    if (!verdict.ratio) {
        out << "none: no cell was reached by every run of both (" << Runs(verdict.runsA, verdict.runsB)
            << ").";
        return out.str();
    }
    out << FormatRatio(*verdict.ratio);
    // The ratio can be there without an interval, when there are too few runs for one; the
    // sentence then goes straight on to the cells.
    const bool interval = verdict.low && verdict.high;
    if (interval) {
        char confidence[32];
        std::snprintf(confidence, sizeof confidence, "%.1f", 100 * verdict.confidence);
        out << ", " << confidence << " % interval " << FormatBound(*verdict.low) << ".."
            << FormatBound(*verdict.high);
    }
    out << " over the " << verdict.cells << (verdict.cells == 1 ? " cell" : " cells")
        << " every run reached (" << Runs(verdict.runsA, verdict.runsB) << ")";
    if (!verdict.enoughRuns || !verdict.p) {
        // The smallest p depends on the two run counts alone, not on what was measured, so it
        // tells the reader that more runs are needed rather than a larger difference.
        out << ": too few runs to tell any difference from noise here; even runs completely apart give p = "
            << FormatP(SmallestRankP(verdict.runsA, verdict.runsB)) << " at best.";
        return out.str();
    }
    const bool different = verdict.different.value_or(false);
    out << (different ? ": different from A" : ": no difference told from the noise")
        << " (p = " << FormatP(*verdict.p) << " for the runs' levels).";
    // An interval leaves out 1 when its low end is above 1 or its high end below. If that
    // disagrees with the call, the reader is told which one holds: 1.00..1.08 with a call of
    // "different" gets this sentence.
    if (interval && (*verdict.low > 1 || *verdict.high < 1) != different)
        out << " The levels tie, and tied levels widen the interval: the call is the rank test's.";
    out << " Cells: " << verdict.differentCells << " of " << verdict.testedCells
        << " different beyond the noise.";
    return out.str();
}

std::string SpreadText(const SequenceSpread& spread) {
    // The empty text tells CompareText to leave the line out.
    if (spread.cells == 0) return {};
    std::string text = "median " + Percent(spread.median) + ", largest " + Percent(spread.largest) + " (" +
                       CellName(spread.largestCell) +
                       ThresholdName(static_cast<std::size_t>(spread.largestThreshold)) + ")";
    // The level needs a cell that every run reached, so it can be missing although single cells
    // have a spread.
    if (spread.level) text += "; of the sequence's level " + Percent(*spread.level);
    return text;
}

std::string DescribeInput(const CompareInput& input) {
    std::ostringstream out;
    out << input.runs.size() << (input.runs.size() == 1 ? " run" : " runs");
    if (!input.program.empty()) out << " of " << input.program;
    // A lone run is itself the one cut short; among several, their number is given, as in "5 runs
    // (2 cut short)".
    if (!input.cutShortRuns.empty())
        out << (input.runs.size() == 1 ? " (cut short)"
                                       : " (" + std::to_string(input.cutShortRuns.size()) + " cut short)");
    if (input.machine) {
        const MachineInfo& m = *input.machine;
        out << "; " << m.osName;
        // A browser may not tell its system's version.
        if (!m.osVersion.empty()) out << " " << m.osVersion;
        if (!m.wineVersion.empty()) out << " (Wine " << m.wineVersion << ")";
        if (!m.browser.empty()) out << " (" << m.browser << ")";
        out << ", " << m.cpuModel << ", " << m.logicalCores << " cores";
    }
    // Three cases: a known renderer, a record that names only the machine, and a bare report that
    // names neither.
    if (input.renderer) {
        const RendererInfo& r = *input.renderer;
        out << "; " << r.api << ": " << RendererBesideVersion(r);
        if (!r.version.empty()) out << ", " << r.version;
        if (input.wineOpenGL)
            out << " (Wine draws with " << RendererWithRelease(*input.wineOpenGL) << " through "
                << input.wineOpenGL->api << ")";
        // Takes both renderers, so a software rasteriser beneath Wine is named as well.
        if (!SoftwareRasteriser(input.renderer, input.wineOpenGL).empty()) out << " [software renderer]";
    } else if (input.machine) {
        out << "; renderer unknown";
    } else {
        out << "; a bare report: machine and renderer unknown";
    }
    // Names and versions come from the input's files, so the finished line goes through
    // PrintableText once instead of each part by itself.
    return PrintableText(out.str());
}

// Writes everything into one stream first, since the trailing spaces can only be stripped from
// whole lines at the end.
std::string CompareText(const Comparison& comparison) {
    std::ostringstream out;
    const std::size_t count = comparison.inputs.size();
    out << "Inputs\n";
    for (std::size_t i = 0; i < count; ++i) {
        const CompareInput& input = comparison.inputs[i];
        // The label and the notes are made printable here; DescribeInput and CutShortLine return
        // text that already is.
        out << "  " << Pad(InputName(i), 3) << PrintableText(input.label) << ": " << DescribeInput(input)
            << "\n";
        for (const std::string& note : input.notes) out << "       note: " << PrintableText(note) << "\n";
        for (const CutShortRun& run : input.cutShortRuns) out << "       " << CutShortLine(run) << "\n";
    }
    out << "\nEach column: median count [min..max over the runs that reached the cell] (k/n: only k of n "
           "runs\n"
           "reached it); after A's, the ratio to A and the verdict of a rank test over the runs:\n"
        << VerdictLegend() << "0 = not reached (skipped by Escape or passed in one frame); - = no ratio.\n";
    // The notes on cut-short runs and on the model are printed only if at least one input has such
    // runs, so that a plain comparison is not burdened with them.
    if (std::any_of(comparison.inputs.begin(), comparison.inputs.end(),
                    [](const CompareInput& input) { return !input.cutShortRuns.empty(); }))
        out << CutShortNote();
    if (std::any_of(comparison.inputs.begin(), comparison.inputs.end(),
                    [](const CompareInput& input) { return !input.models.empty(); }))
        out << "\n" << ModelLegendText();

    // The header line pads an empty name to this width too, which keeps the blocks above their
    // columns.
    constexpr std::size_t NAME_WIDTH = 27;
    for (std::size_t s = 0; s < 2; ++s) {
        // Columns as wide as their widest cell or their header.
        std::vector<std::vector<CellParts>> rows;
        // Two passes: every cell of the sequence is turned into text first, because a column's
        // width is known only after its last row; then the rows are printed. The widths start
        // afresh for each sequence.
        std::vector<InputColumns> columns(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Starting from the header's own length keeps it from overflowing: "B" needs 1 and
            // "B/A" needs 1 + 2. Later inputs thereby keep a ratio column in every case.
            columns[i].widths[MEDIAN] = InputName(i).size();
            if (i > 0) columns[i].widths[RATIO] = InputName(i).size() + 2;
        }
        for (std::size_t c = 0; c < CELL_COUNT; ++c) {
            for (std::size_t t = 0; t < 2; ++t) {
                std::vector<CellParts> row;
                for (std::size_t i = 0; i < count; ++i) {
                    row.push_back(CellText(comparison, s, t, c, i));
                    for (int k = 0; k < PART_COUNT; ++k)
                        columns[i].widths[k] = std::max(columns[i].widths[k], row.back()[k].size());
                }
                rows.push_back(std::move(row));
            }
        }
        out << "\n" << SequenceTitle(static_cast<int>(s)) << "\n" << Pad("", NAME_WIDTH);
        // A row of empty parts is pure padding, so its size is the full width of the block.
        for (std::size_t i = 0; i < count; ++i)
            out << (i ? "   " : "") << Pad(columns[i].Header(InputName(i)), columns[i].Row({}).size());
        out << "\n";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Undoes the order in which the rows were filled, two thresholds per cell: row 5 is
            // cell 2 at 30 fps.
            out << Pad(CellName(static_cast<int>(r / 2)) + ThresholdName(r % 2), NAME_WIDTH);
            for (std::size_t i = 0; i < count; ++i) out << (i ? "   " : "") << columns[i].Row(rows[r][i]);
            out << "\n";
        }
        for (std::size_t i = 1; i < count; ++i)
            out << "  " << SequenceVerdictText(comparison.summary[s][i], InputName(i)) << "\n";
        for (std::size_t i = 0; i < count; ++i)
            if (const std::string spread = SpreadText(comparison.spread[s][i]); !spread.empty())
                out << "  " << InputName(i) << ": run-to-run spread of a cell (coefficient of variation over "
                    << comparison.inputs[i].runs.size() << " runs): " << spread << "\n";
        // The blank line belongs to the model's text and goes with it when there is none.
        if (const std::string model = ModelCompareText(comparison, s); !model.empty()) out << "\n" << model;
    }
    // Trailing spaces of the padding are noise in a terminal and in diffs.
    std::string text = out.str();
    std::string cleaned;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // A line that is empty or all spaces gives npos, and npos + 1 wraps to 0, so the erase
        // clears the whole line.
        line.erase(line.find_last_not_of(' ') + 1);
        cleaned += line + "\n";
    }
    return cleaned;
}
