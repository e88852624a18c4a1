// The comparison as one self-contained HTML page: inputs, tables and bar charts drawn as inline SVG
// (no script, no network, nothing to install).
#pragma once

#include <string>

#include "results/core/compare.h"

std::string CompareHtml(const Comparison& comparison);
