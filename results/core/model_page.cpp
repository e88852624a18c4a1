/*
 * Turns the cost model of traced runs into HTML with inline SVG. ModelSectionHtml summarises every
 * input once, writes the headline rates, then gathers for each cell the inputs that have both a
 * summary and a run to draw and passes them to CellPlot. CellPlot fixes one pair of axes from all
 * the gathered runs, so their frames and lines can be compared in one picture, and stacks the
 * split bars and the legend beneath. An input is known by its index in the comparison throughout,
 * which selects its name, its colour and its data-input attribute.
 */
#include "results/core/model_page.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <sstream>

#include "results/core/compare_model.h"
#include "results/core/compare_text.h"
#include "results/core/model_text.h"
#include "results/core/page_parts.h"
#include "results/core/report_names.h"

namespace {

constexpr double BUDGET50 = 20, BUDGET30 = 100.0 / 3;  // ms a frame has at 50 and 30 fps

// Both pointers borrow: run points into the comparison, summary into the models held by
// ModelSectionHtml. That vector must stay unchanged while a PlottedCell is in use.
struct PlottedCell {
    std::size_t input;
    const CellModel* run;             // the frames, line and counts drawn
    const CellModelSummary* summary;  // what the words say
};

// Where the line y = fixed + slope x lies inside [0, xTop] x [0, yTop]; false when it misses the box.
bool ClipLine(double fixed, double slope, double xTop, double yTop, double& x0, double& x1) {
    // Starts from the whole width and narrows it to the stretch between the crossings of y = 0 and
    // y = yTop.
    x0 = 0;
    x1 = xTop;
    // A flat line crosses neither edge, and the divisions below would be by zero: it spans the
    // full width or misses the box.
    if (slope == 0) return fixed >= 0 && fixed <= yTop;
    const double atZero = -fixed / slope, atTop = (yTop - fixed) / slope;
    // A falling line meets yTop before 0, so min and max put the crossings in order. With fixed
    // 50, slope -0.01 and yTop 40 they lie at 5000 and 1000, and the line is visible from 1000 to
    // 5000 or xTop, whichever is less.
    x0 = std::max(x0, std::min(atZero, atTop));
    x1 = std::min(x1, std::max(atZero, atTop));
    // A line that only touches the box at a corner gives x0 == x1 and counts as a miss.
    return x0 < x1;
}

// Expects at least one plotted input, which the caller ensures. Everything is placed in pixels
// from the top left: title, plot, axis labels, one split row per input, then the legend.
std::string CellPlot(const Comparison& comparison, std::size_t cell,
                     const std::vector<PlottedCell>& plotted) {
    // The right margin holds the budget labels beside the plot and the bound names beside the
    // split bars.
    const double width = 420, left = 52, right = 62, top = 30, plotHeight = 190;
    const double plotWidth = width - left - right;
    std::vector<std::size_t> inputs;
    double mostSprites = 0, mostMs = 0;
    for (const PlottedCell& p : plotted) {
        inputs.push_back(p.input);
        for (const auto& [sprites, ms] : p.run->points) {
            mostSprites = std::max(mostSprites, static_cast<double>(sprites));
            mostMs = std::max(mostMs, ms);
        }
        // The axis must also reach the 30 fps counts, the report's and the model's, which can lie
        // beyond the last frame drawn. A missing model count enters as 0 and changes nothing.
        mostSprites =
            std::max({mostSprites, static_cast<double>(p.run->report30), p.run->countAt33ms.value_or(0.0)});
    }
    const double xStep = TickStep(mostSprites * 1.05);
    // Leaves 5 % of room, then rounds up to a whole tick: 1900 sprites become 1995, and with a
    // step of 500 the axis ends at 2000. The lower bound of one step matters when no frame drew a
    // sprite, since X divides by xTop.
    const double xTop = std::max(xStep, std::ceil(mostSprites * 1.05 / xStep) * xStep);
    // At least the 30 fps budget and a little over it; a stalled frame far above is drawn on the edge.
    const double yWanted = std::clamp(mostMs, 40.0, 100.0);
    const double yStep = TickStep(yWanted);
    // The top is a whole number of steps too. A slowest frame of 12 ms still gives an axis of at
    // least 40 ms, and one of 300 ms counts as 100, so a single stall does not flatten all the
    // other frames.
    const double yTop = std::ceil(yWanted / yStep) * yStep;
    const auto X = [&](double sprites) { return left + plotWidth * sprites / xTop; };
    // SVG's y grows downwards, hence the 1 minus. With yTop 40, a 20 ms frame lands at 30 + 190 x
    // 0.5 = 125; anything above yTop lands on the upper edge, at 30.
    const auto Y = [&](double ms) { return top + plotHeight * (1 - std::min(ms, yTop) / yTop); };

    const double splitTop = top + plotHeight + 34;
    const double splitRow = 16;
    // Laid out before the svg element is opened, because the number of legend rows decides the
    // picture's height. The width given lets the rows run under the right margin up to 8 px from
    // the picture's edge: 306 + 62 - 8 = 360 from x = 52.
    const SvgLegend legend =
        InputsLegendSvg(comparison, inputs, left,
                        splitTop + splitRow * static_cast<double>(plotted.size()) + 6, plotWidth + right - 8);
    const double height = splitTop + splitRow * static_cast<double>(plotted.size()) + 6 + legend.height + 4;
    const std::string name = CellName(static_cast<int>(cell));

    std::ostringstream svg;
    svg << "<svg class=\"frames\" data-cell=\"" << Escape(name)
        << "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << Number(height)
        << "\" viewBox=\"0 0 " << width << " " << Number(height) << "\" role=\"img\" aria-label=\""
        << Escape(name) << ": frame time over sprites\">\n";
    svg << "<text x=\"" << width / 2 << "\" y=\"16\" text-anchor=\"middle\" class=\"title\">" << Escape(name)
        << "</text>\n";
    // The extra half step keeps the last tick when repeated addition ends a hair above yTop; the
    // sprite ticks below do the same.
    for (double tick = 0; tick <= yTop + yStep / 2; tick += yStep)
        svg << "<line x1=\"" << left << "\" x2=\"" << left + plotWidth << "\" y1=\"" << Number(Y(tick))
            << "\" y2=\"" << Number(Y(tick)) << "\" class=\"grid\"/><text x=\"" << left - 5 << "\" y=\""
            << Number(Y(tick) + 4) << "\" text-anchor=\"end\" class=\"tick\">" << FormatCount(tick)
            << "</text>\n";
    for (double tick = 0; tick <= xTop + xStep / 2; tick += xStep)
        svg << "<text x=\"" << Number(X(tick)) << "\" y=\"" << Number(top + plotHeight + 14)
            << "\" text-anchor=\"middle\" class=\"tick\">" << FormatCount(tick) << "</text>";
    svg << "\n<line x1=\"" << left << "\" x2=\"" << left << "\" y1=\"" << top << "\" y2=\""
        << top + plotHeight << "\" class=\"axis\"/><line x1=\"" << left << "\" x2=\"" << left + plotWidth
        << "\" y1=\"" << top + plotHeight << "\" y2=\"" << top + plotHeight << "\" class=\"axis\"/>\n";
    svg << "<text x=\"" << left + plotWidth / 2 << "\" y=\"" << Number(top + plotHeight + 27)
        << "\" text-anchor=\"middle\" class=\"label\">sprites</text><text transform=\"translate(13 "
        << top + plotHeight / 2
        << ") rotate(-90)\" text-anchor=\"middle\" class=\"label\">ms per frame</text>\n";
    // Both budgets fit on every plot, since yTop is never below 40 ms.
    for (const auto& [ms, label, fps] :
         {std::tuple{BUDGET50, "20 ms", 50}, std::tuple{BUDGET30, "33.3 ms", 30}})
        svg << "<line x1=\"" << left << "\" x2=\"" << left + plotWidth << "\" y1=\"" << Number(Y(ms))
            << "\" y2=\"" << Number(Y(ms)) << "\" class=\"budget\"><title>" << label << " a frame: " << fps
            << " fps</title></line><text x=\"" << left + plotWidth + 3 << "\" y=\"" << Number(Y(ms) + 4)
            << "\" class=\"tick\">" << label << "</text>\n";

    // Later inputs are painted over earlier ones where their frames coincide.
    for (const PlottedCell& p : plotted) {
        const char* colour = InputColour(p.input);
        const std::string who = InputName(p.input);
        svg << "<g data-input=\"" << p.input << "\">";
        for (const auto& [sprites, ms] : p.run->points)
            svg << "<circle class=\"frame\" cx=\"" << Number(X(sprites)) << "\" cy=\"" << Number(Y(ms))
                << "\" r=\"1.8\" fill=\"" << colour << "\"/>";
        // The slope is converted from nanoseconds to milliseconds per sprite to match the axis:
        // 5000 ns become 0.005 ms. fixedMs is read without a check of its own, so it has to be set
        // whenever perSpriteNs is.
        double x0 = 0, x1 = 0;
        // Without a slope a note replaces the line. The pointer difference is the input's position
        // in plotted, which works only while p is a reference into that vector; it moves each note
        // 13 px down so that several do not overlap.
        if (!p.run->perSpriteNs) {
            svg << "<text class=\"tick nofit\" x=\"" << Number(left + 6) << "\" y=\""
                << Number(top + 14 + 13 * static_cast<double>(&p - plotted.data())) << "\" fill=\"" << colour
                << "\">" << who << ": not fitted, one sprite count</text>";
        } else if (const double fixed = *p.run->fixedMs, slope = *p.run->perSpriteNs / 1e6;
                   ClipLine(fixed, slope, xTop, yTop, x0, x1)) {
            // The data attributes carry the fitted values in their own units, independent of the
            // clipping and scaling that the coordinates went through.
            svg << "<line class=\"fit\" data-fixed-ms=\"" << fixed << "\" data-per-sprite-ns=\""
                << *p.run->perSpriteNs << "\" x1=\"" << Number(X(x0)) << "\" y1=\""
                << Number(Y(fixed + slope * x0)) << "\" x2=\"" << Number(X(x1)) << "\" y2=\""
                << Number(Y(fixed + slope * x1)) << "\" stroke=\"" << colour << "\"><title>" << who << ": "
                << Escape(FormatNanoseconds(*p.run->perSpriteNs)) << " per sprite, fixed " << Number(fixed)
                << " ms</title></line>";
        }
        // Each mark is a 14 px stroke centred on its budget line, at the sprite count the report
        // gives for that rate. Its distance from where the fitted line crosses the same budget
        // shows how far report and model differ.
        for (const auto& [count, ms, fps] :
             {std::tuple{p.run->report50, BUDGET50, 50}, std::tuple{p.run->report30, BUDGET30, 30}}) {
            // A count of zero or less has no mark. The axis was stretched for the 30 fps count but
            // not for the 50 fps one, so that one is left out if it lies beyond xTop.
            if (count <= 0 || count > xTop) continue;
            svg << "<path class=\"report\" data-count=\"" << count << "\" d=\"M" << Number(X(count)) << " "
                << Number(Y(ms) - 7) << "v14\" stroke=\"" << colour << "\"><title>" << who
                << ": the report's " << fps << " fps count, " << count << "</title></path>";
        }
        svg << "</g>\n";
    }

    // The split of a frame in the ramp's upper half: submitting, presenting, the rest; the device's
    // time as a thin bar beneath.
    for (std::size_t k = 0; k < plotted.size(); ++k) {
        const PlottedCell& p = plotted[k];
        const CellModelSummary& m = *p.summary;
        const double y = splitTop + splitRow * static_cast<double>(k);
        // The clamps keep the three parts from going negative or adding up to more than the bar. A
        // submit share of 0.8 with a present share of 0.3 is drawn as 0.8, 0.2 and a rest of 0.
        const double submit = std::clamp(m.submitShare, 0.0, 1.0);
        const double present = std::clamp(m.presentShare, 0.0, 1.0 - submit);
        svg << "<g class=\"split\" data-input=\"" << p.input << "\"><text x=\"" << left - 5 << "\" y=\""
            << Number(y + 9) << "\" text-anchor=\"end\" class=\"tick\">" << InputName(p.input) << "</text>";
        // Left edge of the next part; it advances by the unformatted width, so the parts join up.
        double at = left;
        for (const auto& [share, part, opacity] :
             {std::tuple{submit, "submit", 1.0}, std::tuple{present, "present", 0.5},
              std::tuple{1 - submit - present, "rest", 0.15}}) {
            svg << "<rect class=\"part\" data-part=\"" << part << "\" x=\"" << Number(at) << "\" y=\""
                << Number(y) << "\" width=\"" << Number(plotWidth * share) << "\" height=\"8\" fill=\""
                << InputColour(p.input) << "\" fill-opacity=\"" << opacity << "\"><title>"
                << InputName(p.input) << " " << part << ": " << Escape(FormatShare(share))
                << " of a frame</title></rect>";
            at += plotWidth * share;
        }
        // The bar is missing, not empty, when there are no device times. Its width is clamped to
        // the plot, while the tooltip gives the share as measured.
        if (m.deviceShare)
            svg << "<rect class=\"part\" data-part=\"device\" x=\"" << left << "\" y=\"" << Number(y + 10)
                << "\" width=\"" << Number(plotWidth * std::clamp(*m.deviceShare, 0.0, 1.0))
                << "\" height=\"3\" fill=\"#222\"><title>" << InputName(p.input)
                << " device: " << Escape(FormatShare(*m.deviceShare)) << " of a frame</title></rect>";
        svg << "<text x=\"" << left + plotWidth + 3 << "\" y=\"" << Number(y + 9) << "\" class=\"tick\">"
            << Escape(BoundName(m.bound)) << "</text></g>\n";
    }
    svg << legend.svg << "</svg>\n";
    return svg.str();
}

}  // namespace

std::vector<std::size_t> AllInputs(const Comparison& comparison) {
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < comparison.inputs.size(); ++i) all.push_back(i);
    return all;
}

SvgLegend InputsLegendSvg(const Comparison& comparison, const std::vector<std::size_t>& inputs, double x,
                          double y, double width) {
    constexpr double ROW = 14, TEXT_CHAR_WIDTH = 6.2;  // 11 px text
    SvgLegend legend;
    std::ostringstream svg;
    double at = x, row = y;
    for (std::size_t i : inputs) {
        const std::string text = InputName(i) + " " + InputLegend(comparison.inputs[i]);
        // SVG text does not wrap or report its size here, so the width is estimated from the
        // character count: swatch and gap 14, text, then 12 to the next entry. A text of 30
        // characters takes 14 + 186 + 12 = 212.
        const double entry = 14 + TEXT_CHAR_WIDTH * static_cast<double>(PrintableText(text).size()) + 12;
        // Two entries of 212 do not fit into 360, so the second starts a new row. The first entry
        // of a row never wraps: one that is too wide runs over the edge instead of leaving an
        // empty row.
        if (at > x && at + entry > x + width) {
            at = x;
            row += ROW;
        }
        svg << "<g class=\"legend\" data-input=\"" << i << "\"><rect x=\"" << Number(at) << "\" y=\""
            << Number(row) << "\" width=\"10\" height=\"10\" fill=\"" << InputColour(i) << "\"/><text x=\""
            << Number(at + 14) << "\" y=\"" << Number(row + 9) << "\" class=\"tick\">" << Escape(text)
            << "</text></g>";
        at += entry;
    }
    legend.svg = svg.str() + "\n";
    // row is the top of the last row, so its own height is added: two rows give 14 + 14 = 28. No
    // inputs take no space.
    legend.height = inputs.empty() ? 0 : row - y + ROW;
    return legend;
}

// sequence counts from 0 and is used as an index unchecked.
std::string ModelSectionHtml(const Comparison& comparison, std::size_t sequence) {
    std::vector<std::optional<InputModel>> models;
    bool any = false;
    for (const CompareInput& input : comparison.inputs) {
        // Untraced inputs keep an empty place, so that index i means the same input here and in
        // comparison.inputs.
        models.push_back(SummariseModels(input));
        any = any || models.back().has_value();
    }
    if (!any) return {};
    std::ostringstream html;
    html
        << "<h3>Where the time goes: the cost model of traced runs</h3>\n<p class=\"model-note\">Each ramp's "
           "frames, one run per traced input (the run of median cost per sprite): a frame's time (from its "
           "start to "
           "the next frame's) over the sprites it drew, the line fitted through them (Theil-Sen), the 20 ms "
           "and "
           "33.3 ms lines of 50 and 30 fps, and on them the report's counts of the run. Below each plot, the "
           "median split of a frame in the ramp's upper half: submitting (Cls and the sprite loop, full "
           "colour), "
           "presenting (half), the rest (pale), and the device's time as a dark line; then the side that "
           "bounds "
           "the frame. Nothing here is judged: the verdicts are on the counts.</p>\n";
    // The first input with a headline rate for this sequence is the base; every later one is shown
    // as a ratio to it, not to its neighbour. Rates of 1.0M and 1.2M give B/A as 1.2.
    std::optional<double> first;
    std::string firstName;
    for (std::size_t i = 0; i < models.size(); ++i) {
        const auto& model = models[i];
        // An input without a rate gets no headline but can still appear in the plots below.
        if (!model || !model->spritesPerSecond[sequence]) continue;
        html << "<p class=\"headline\"><span style=\"color:" << InputColour(i) << "\">&#9632;</span> "
             << InputName(i) << " " << Escape(InputLegend(comparison.inputs[i])) << ": "
             << Escape(FormatRate(*model->spritesPerSecond[sequence]))
             << " sprites per second (geometric mean over " << model->headlineCells[sequence] << " cells, "
             << model->runs << (model->runs == 1 ? " traced run)" : " traced runs)");
        if (first)
            html << "; " << InputName(i) << "/" << firstName << " "
                 << FormatRatio(*model->spritesPerSecond[sequence] / *first);
        else
            first = model->spritesPerSecond[sequence], firstName = InputName(i);
        html << "</p>\n";
    }
    html << "<div class=\"frame-plots\">\n";
    for (std::size_t c = 0; c < CELL_COUNT; ++c) {
        std::vector<PlottedCell> plotted;
        for (std::size_t i = 0; i < models.size(); ++i) {
            if (!models[i] || !models[i]->cells[sequence][c]) continue;
            const CellModelSummary& summary = *models[i]->cells[sequence][c];
            // The summary may cover several runs, while the picture shows just one: plottedRun is
            // its index among this input's models.
            const auto& run = comparison.inputs[i].models[summary.plottedRun].sequences[sequence].cells[c];
            if (run) plotted.push_back({i, &*run, &summary});
        }
        // A cell that no input can show is left out, which also spares CellPlot an empty list.
        if (!plotted.empty()) html << CellPlot(comparison, c, plotted);
    }
    html << "</div>\n";
    return html.str();
}

// Covers only the classes particular to these plots. Others they use, such as tick, grid, axis and
// label, have no rule here, so the page has to supply them.
std::string ModelPageStyle() {
    return ".frame-plots{display:flex;flex-wrap:wrap;gap:10px}\n"
           "svg .budget{stroke:#777;stroke-dasharray:4 3}svg .fit{stroke-width:1.6}svg "
           ".report{stroke-width:2.5}\n"
           "svg .frame{fill-opacity:0.55}\n";
}
