// The page's pictures of the cost model (cost_model.h): per sequence, for each ramp cell, the frames
// of every traced input as frame time over sprites with the fitted line, the 20 ms and 33.3 ms lines
// and the report's counts marked on them, and each input's split of a frame; and the legend every
// chart of the page shares, which names each input by its program and driver.
#pragma once

#include <string>
#include <vector>

#include "results/core/compare.h"

struct SvgLegend {
    std::string svg;
    double height = 0;
};

// Every input's index, in order.
std::vector<std::size_t> AllInputs(const Comparison& comparison);

// A colour swatch and "A spritebench-gl (OpenGL), runs-gl" per input, in rows from (x, y) within
// `width`.
SvgLegend InputsLegendSvg(const Comparison& comparison, const std::vector<std::size_t>& inputs, double x,
                          double y, double width);

// The section for one sequence; empty when no input is traced.
std::string ModelSectionHtml(const Comparison& comparison, std::size_t sequence);

// The style rules the section's pictures use.
std::string ModelPageStyle();
