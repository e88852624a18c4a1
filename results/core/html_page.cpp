// The comparison as one self-contained HTML page: input table, SVG bar charts and the cell tables.
#include "results/core/html_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "bench/report_layout.h"
#include "results/core/compare_model.h"
#include "results/core/compare_text.h"
#include "results/core/model_page.h"
#include "results/core/page_parts.h"
#include "results/core/printable_text.h"
#include "results/core/renderer_facts.h"
#include "results/core/report_names.h"

namespace {

// One chart: categories along x, one bar per input in each, whiskers for min..max where an input has
// a spread, y from 0 to a rounded top with labelled ticks.
std::string Chart(const Comparison& comparison, std::size_t sequence, std::size_t threshold, int firstCell,
                  int cellCount, const std::string& title) {
    const std::size_t inputs = comparison.inputs.size();
    // Lengths in the SVG's own units: the plot is 560 - 64 - 12 = 484 wide, and its baseline lies
    // at 34 + 218 = 252.
    const double width = 560, left = 64, right = 12, top = 34;
    const double plotWidth = width - left - right, plotHeight = 218;
    // Below the categories: the legend, as many rows as the inputs' names take, then the note.
    const SvgLegend legend =
        InputsLegendSvg(comparison, AllInputs(comparison), left, top + plotHeight + 30, plotWidth);
    // The legend's height varies with the inputs' names, so the total is 298 plus that height. The
    // last 16 units hold the note on bars and whiskers.
    const double height = top + plotHeight + 30 + legend.height + 16;
    // The scale follows the largest maximum and not the largest median, so that the whiskers stay
    // inside the plot.
    double highest = 0;
    for (int c = firstCell; c < firstCell + cellCount; ++c)
        for (const CellStats& stats : comparison.cells[sequence][threshold][static_cast<std::size_t>(c)])
            highest = std::max(highest, static_cast<double>(stats.max));
    const double step = TickStep(highest);
    // The top is the next whole step: a highest of 8100 with steps of 2000 gives 5 steps, 10000.
    // When no cell of the chart has a count above 0, rounding alone would give 0 and y would
    // divide by it, so at least one step is kept.
    const double yTop = std::max(step, std::ceil(highest / step) * step);
    // SVG's y grows downwards, so 0 maps to the baseline at 252 and yTop to 34.
    auto y = [&](double value) { return top + plotHeight * (1 - value / yTop); };

    std::ostringstream svg;
    svg << "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\""
        << height << "\" viewBox=\"0 0 " << width << " " << height << "\" role=\"img\" aria-label=\""
        << Escape(title) << "\">\n";
    svg << "<text x=\"" << width / 2 << "\" y=\"18\" text-anchor=\"middle\" class=\"title\">" << Escape(title)
        << "</text>\n";
    // The tick is a running sum and may end slightly above yTop by rounding. Half a step of slack
    // keeps the top line without letting in another.
    for (double tick = 0; tick <= yTop + step / 2; tick += step) {
        svg << "<line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\"" << Number(y(tick))
            << "\" y2=\"" << Number(y(tick)) << "\" class=\"grid\"/>";
        // Text is placed by its baseline, and 4 units down brings the label level with its grid
        // line.
        svg << "<text x=\"" << left - 6 << "\" y=\"" << Number(y(tick) + 4)
            << "\" text-anchor=\"end\" class=\"tick\">" << FormatCount(tick) << "</text>\n";
    }
    svg << "<line x1=\"" << left << "\" x2=\"" << left << "\" y1=\"" << top << "\" y2=\"" << top + plotHeight
        << "\" class=\"axis\"/><line x1=\"" << left << "\" x2=\"" << width - right << "\" y1=\""
        << top + plotHeight << "\" y2=\"" << top + plotHeight << "\" class=\"axis\"/>\n";
    svg << "<text transform=\"translate(14 " << top + plotHeight / 2
        << ") rotate(-90)\" text-anchor=\"middle\" "
           "class=\"label\">sprites</text>\n";

    // Bars take the middle 80 % of a category and leave 10 % free on either side. With 4 cells and
    // 2 inputs a category is 121 wide and each bar's slot 48.4.
    const double groupWidth = plotWidth / cellCount;
    const double barWidth = groupWidth * 0.8 / static_cast<double>(inputs);
    for (int k = 0; k < cellCount; ++k) {
        const std::size_t cell = static_cast<std::size_t>(firstCell + k);
        const double groupLeft = left + groupWidth * k + groupWidth * 0.1;
        const std::string cellName = CellName(static_cast<int>(cell));
        // Size cells are numbered mode by mode within each size group, so the remainder gives the
        // mode. The cells from SIZE_CELL_COUNT on are the collision tests, one per size group.
        const std::string category =
            cell < SIZE_CELL_COUNT ? std::string(report_layout::MODE_NAMES[cell % report_layout::MODE_COUNT])
                                   : std::string(report_layout::SIZE_GROUP_NAMES[cell - SIZE_CELL_COUNT]);
        svg << "<text x=\"" << Number(left + groupWidth * (k + 0.5)) << "\" y=\"" << top + plotHeight + 18
            << "\" text-anchor=\"middle\" class=\"tick\">" << Escape(category) << "</text>\n";
        for (std::size_t i = 0; i < inputs; ++i) {
            const CellStats& stats = comparison.cells[sequence][threshold][cell][i];
            const double x = groupLeft + barWidth * static_cast<double>(i);
            // A cell that no run reached still gets a rectangle, of height 0, so that each input
            // keeps its place in the category.
            const double value = stats.reached ? stats.median : 0;
            // A rectangle starts at its upper edge, so y is that of the value and the height is
            // the distance down to the baseline. The title element is what browsers show as a
            // tooltip.
            svg << "<rect class=\"bar\" data-input=\"" << i << "\" data-cell=\"" << Escape(cellName)
                << "\" x=\"" << Number(x) << "\" y=\"" << Number(y(value)) << "\" width=\""
                << Number(barWidth * 0.92) << "\" height=\"" << Number(y(0) - y(value)) << "\" fill=\""
                << InputColour(i) << "\"><title>" << InputName(i) << " " << Escape(cellName)
                << (stats.reached ? ": median " + FormatCount(stats.median) : std::string(": not reached"));
            // A range needs at least two runs that reached the cell.
            if (stats.reached > 1)
                svg << " (" << stats.min << ".." << stats.max << ", " << stats.reached << " runs)";
            svg << "</title></rect>";
            // The bar fills 0.92 of its slot, so its middle is at 0.46 and not at half the slot.
            const double centre = x + barWidth * 0.46;
            // The printed 0 tells an unreached cell from a bar too low to see. Whiskers are left
            // out when minimum and maximum agree, as they would shrink to a single dash.
            if (!stats.reached) {
                svg << "<text x=\"" << Number(centre) << "\" y=\"" << Number(y(0) - 3)
                    << "\" text-anchor=\"middle\" class=\"zero\">0</text>";
            } else if (stats.min != stats.max) {
                // The path draws the upright from minimum to maximum, then a cap 6 units wide at
                // each end, starting 3 to the left of the centre.
                svg << "<path class=\"spread\" d=\"M" << Number(centre) << " " << Number(y(stats.min)) << "V"
                    << Number(y(stats.max)) << "M" << Number(centre - 3) << " " << Number(y(stats.min))
                    << "h6M" << Number(centre - 3) << " " << Number(y(stats.max)) << "h6\"/>";
            }
            svg << "\n";
        }
    }
    svg << legend.svg;
    // Placed from the bottom edge, so it stays below the legend however many rows that takes.
    svg << "<text x=\"" << width - right << "\" y=\"" << height - 5
        << "\" text-anchor=\"end\" class=\"tick\">bars: median; whiskers: min..max</text>\n";
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace

// Builds the page in one pass from top to bottom: the style, the table of inputs, then for each of
// the two sequences its verdicts, spreads, charts, model section and cell table, and last the
// legend of the marks. Names and notes that come with the inputs are streamed straight into the
// markup, so a new one must go through Escape as the present ones do.
std::string CompareHtml(const Comparison& comparison) {
    const std::size_t inputs = comparison.inputs.size();
    std::ostringstream html;
    // The style is written into the page, so it needs no stylesheet beside it. The class names
    // must match those given below. "spread" is used twice, for the whiskers and for a paragraph,
    // and the "svg .spread" selector keeps the black stroke to the whiskers.
    html
        << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>spritebench comparison</title>\n<style>\n"
           "body{font-family:sans-serif;margin:24px;color:#222;background:#fff}\n"
           "table{border-collapse:collapse;margin:8px 0 24px}\n"
           "td,th{border:1px solid #ccc;padding:2px 8px;text-align:right;font-variant-numeric:tabular-nums}\n"
           "td.name,th.name{text-align:left}\n"
           // A number and its mark or range belong together: the page grows wider rather than wrap them.
           "table.cells td{white-space:nowrap}\n.within,.unknown{color:#888}\n.differs{font-weight:bold}\n"
           ".warn{color:#b00;font-weight:bold}\n"
           ".charts{display:flex;flex-wrap:wrap;gap:12px}\n"
           "svg .title{font-size:14px;font-weight:bold}svg .tick{font-size:11px}svg .label{font-size:12px}\n"
           "svg .grid{stroke:#e4e4e4}svg .axis{stroke:#444}svg "
           ".spread{stroke:#000;stroke-width:1.5;fill:none}\n"
           "svg .zero{font-size:10px;fill:#b00}\n"
        << ModelPageStyle() << "</style>\n</head>\n<body>\n<h1>spritebench comparison</h1>\n";

    html << "<h2>Inputs</h2>\n<table>\n<tr><th class=\"name\">input</th><th "
            "class=\"name\">source</th><th>runs</th>"
            "<th class=\"name\">machine</th><th class=\"name\">renderer</th></tr>\n";
    for (std::size_t i = 0; i < inputs; ++i) {
        const CompareInput& input = comparison.inputs[i];
        // The square takes the colour of the input's bars, both from InputColour with the same
        // index, so the table also serves as a key to the charts.
        html << "<tr><td class=\"name\"><span style=\"color:" << InputColour(i) << "\">&#9632;</span> "
             << InputName(i) << " " << Escape(InputLegend(input)) << "</td><td class=\"name\">"
             << Escape(input.label) << "</td><td>" << input.runs.size();
        // The number of traced runs may be smaller than the number of runs, so it is given beside
        // it, and only where there is a model.
        if (!input.models.empty()) html << " (" << input.models.size() << " traced)";
        if (!input.cutShortRuns.empty())
            html << " <span class=\"warn\">(" << input.cutShortRuns.size() << " cut short)</span>";
        html << "</td><td class=\"name\">";
        // The machine and the renderer are optional independently of each other, so each has its
        // own fallback text.
        if (input.machine) {
            const MachineInfo& m = *input.machine;
            // Bytes are divided by 1024 three times: 17,179,869,184 bytes show as 16 GiB.
            html << Escape(m.osName + " " + m.osVersion) << "<br>" << Escape(m.cpuModel) << ", "
                 << m.logicalCores << " logical cores, "
                 << Number(static_cast<double>(m.memoryBytes) / (1024.0 * 1024 * 1024)) << " GiB";
            if (!m.wineVersion.empty()) html << "<br>under Wine " << Escape(m.wineVersion);
            if (!m.browser.empty()) html << "<br>in " << Escape(m.browser);
        } else {
            html << "unknown (a bare report)";
        }
        html << "</td><td class=\"name\">";
        if (input.renderer) {
            const RendererInfo& r = *input.renderer;
            html << Escape(r.api) << ": " << Escape(RendererBesideVersion(r));
            if (!r.vendor.empty()) html << "<br>" << Escape(r.vendor);
            if (!r.version.empty()) html << "<br>" << Escape(r.version);
            // Under Wine the renderer named above may not be the one that draws in the end, so the
            // one Wine draws with gets a line of its own.
            if (input.wineOpenGL)
                html << "<br>drawn by Wine with " << Escape(RendererWithRelease(*input.wineOpenGL))
                     << " through " << Escape(input.wineOpenGL->api);
            // Both the renderer and Wine's OpenGL are passed on, since either may be the one that
            // runs on the CPU.
            if (!SoftwareRasteriser(input.renderer, input.wineOpenGL).empty())
                html << "<br><span class=\"warn\">software renderer: the counts measure the CPU, not a "
                        "GPU</span>";
        } else {
            html << "unknown";
        }
        html << "</td></tr>\n";
        // Notes and cut-short runs get rows of their own under their input: one empty cell and one
        // spanning 4 make up the table's 5 columns.
        for (const std::string& note : input.notes)
            html << "<tr><td></td><td class=\"name\" colspan=\"4\">" << Escape(note) << "</td></tr>\n";
        for (const CutShortRun& run : input.cutShortRuns)
            html << "<tr class=\"cut-short\"><td></td><td class=\"name warn\" colspan=\"4\">"
                 << Markup(CutShortLine(run)) << "</td></tr>\n";
    }
    html << "</table>\n";
    // The explanation is given once, below the table, however many inputs have runs cut short.
    if (std::any_of(comparison.inputs.begin(), comparison.inputs.end(),
                    [](const CompareInput& input) { return !input.cutShortRuns.empty(); }))
        html << "<p class=\"warn\">" << Markup(CutShortNote()) << "</p>\n";

    for (std::size_t s = 0; s < 2; ++s) {
        html << "<h2>" << SequenceTitle(static_cast<int>(s)) << "</h2>\n";
        // Input 0 is A, which the others are measured against, so the verdicts start at 1. With a
        // single input there are none.
        for (std::size_t i = 1; i < inputs; ++i) {
            const SequenceVerdict& verdict = comparison.summary[s][i];
            // A verdict left open counts as not different for the styling alone; the sentence
            // itself says that the runs were too few.
            const bool different = verdict.different.value_or(false);
            html << "<p class=\"verdict" << (different ? " differs" : "") << "\">"
                 << Escape(SequenceVerdictText(verdict, InputName(i))) << "</p>\n";
        }
        // SpreadText returns an empty string for fewer than two runs, and the paragraph is then
        // dropped.
        for (std::size_t i = 0; i < inputs; ++i)
            if (const std::string spread = SpreadText(comparison.spread[s][i]); !spread.empty())
                html << "<p class=\"spread\">" << InputName(i)
                     << ": run-to-run spread of a cell (coefficient of variation over "
                     << comparison.inputs[i].runs.size() << " runs): " << Escape(spread) << "</p>\n";
        html << "<div class=\"charts\">\n";
        // Index 0 is 50 fps and 1 is 30 fps, here as in the table below and in comparison.cells.
        for (std::size_t t = 0; t < 2; ++t) {
            const std::string fps = t == 0 ? "50 fps" : "30 fps";
            // Each size group gets a chart of its MODE_COUNT neighbouring cells, group 2 starting
            // at cell 2 * MODE_COUNT. This relies on the cells being ordered by size group first
            // and mode second.
            for (int group = 0; group < report_layout::SIZE_GROUP_COUNT; ++group)
                html << Chart(
                    comparison, s, t, group * report_layout::MODE_COUNT, report_layout::MODE_COUNT,
                    "Sprites at " + fps + ", sizes " +
                        std::string(report_layout::SIZE_GROUP_NAMES[static_cast<std::size_t>(group)]));
            // The collision cells follow all the size cells, one per size group, and share one
            // chart.
            html << Chart(comparison, s, t, SIZE_CELL_COUNT, report_layout::SIZE_GROUP_COUNT,
                          "Sprites at " + fps + ", collision tests");
        }
        html << "</div>\n"
             << ModelSectionHtml(comparison, s)
             << "<table class=\"cells\">\n<tr><th class=\"name\">cell</th>";
        // A has 2 columns and each later input 4, so three inputs make 1 + 2 + 4 + 4 = 11 with the
        // cell's name. The loop over the rows below must write the same columns in the same order.
        for (std::size_t i = 0; i < inputs; ++i) {
            html << "<th>" << InputName(i) << " median</th><th>" << InputName(i) << " min..max</th>";
            if (i > 0) html << "<th>" << InputName(i) << "/A</th><th>p</th>";
        }
        html << "</tr>\n";
        for (std::size_t c = 0; c < CELL_COUNT; ++c) {
            // Each cell fills two rows, one for each threshold.
            for (std::size_t t = 0; t < 2; ++t) {
                html << "<tr><td class=\"name\">" << Escape(CellName(static_cast<int>(c)))
                     << (t == 0 ? " 50 fps" : " 30 fps") << "</td>";
                for (std::size_t i = 0; i < inputs; ++i) {
                    const CellStats& stats = comparison.cells[s][t][c][i];
                    // An unreached cell prints a plain 0 and not its median, because the median
                    // then stands for no run.
                    html << "<td>" << (stats.reached ? FormatCount(stats.median) : "0") << "</td><td>";
                    if (stats.reached > 1) html << stats.min << ".." << stats.max;
                    const std::size_t runs = comparison.inputs[i].runs.size();
                    // The share is shown only when some but not all runs reached the cell, for
                    // example "(3/5 runs)", as the median then rests on fewer runs than the input
                    // has.
                    if (stats.reached && static_cast<std::size_t>(stats.reached) < runs)
                        html << " (" << stats.reached << "/" << runs << " runs)";
                    html << "</td>";
                    if (i > 0) {
                        // The verdict is looked up with the same indices as the counts, so it
                        // belongs to this input against A.
                        const CellVerdict& verdict = comparison.verdicts[s][t][c][i];
                        const std::string mark = VerdictMark(verdict);
                        // Both "?" and an empty mark end up as "unknown", which is greyed like
                        // "within".
                        const char* const kind = mark == "*" ? "differs" : mark == "~" ? "within" : "unknown";
                        // Without a ratio the cell shows a dash, and without a p-value the last
                        // one stays empty. FormatP can return "<0.001", whose less-than sign has
                        // to be escaped.
                        html << "<td class=\"" << kind << "\">"
                             << (verdict.ratio ? FormatRatio(*verdict.ratio) + " " + Escape(mark) : "-")
                             << "</td><td>" << (verdict.p ? Escape(FormatP(*verdict.p)) : "") << "</td>";
                    }
                }
                html << "</tr>\n";
            }
        }
        html << "</table>\n";
    }
    // The legend has one line per mark, and the pre element keeps those line breaks. The text
    // before it explains the zeros of both the charts and the tables.
    html << "<p>0: a cell not reached (skipped by Escape, or its 50 fps threshold passed in the same frame "
            "as the "
            "30 fps one); it takes no part in medians, ratios and tests. After A, each input's ratio to A "
            "carries the verdict of a rank test over the runs:</p>\n<pre>"
         << Markup(VerdictLegend()) << "</pre>\n</body>\n</html>\n";
    return html.str();
}
