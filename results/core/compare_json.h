// The comparison as JSON for scripts and CI (`compare --json`, docs/compare-json.md): per sequence and
// cell, every input's median and, after the first, its ratio to the first and whether the difference is
// beyond the noise (true, false, or null when there are too few runs to tell), with the p-values.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "results/core/compare.h"

inline constexpr const char* COMPARISON_FORMAT = "spritebench-comparison";
inline constexpr int COMPARISON_VERSION = 2;

nlohmann::json ComparisonJson(const Comparison& comparison);
