// The cost model in words and numbers: tables for the terminal (show, compare), JSON for scripts
// (docs/compare-json.md), and the figures' wording the page shares.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "results/core/compare.h"
#include "results/core/compare_model.h"

// "2310 ns", "17.4 us" for costs of a microsecond and more.
std::string FormatNanoseconds(double nanoseconds);
// "433k", "1.21M": sprites per second.
std::string FormatRate(double perSecond);
// "62 %".
std::string FormatShare(double share);

// One sequence of one input's model: a row per modelled cell and the headline below it.
std::string ModelTableText(const InputModel& model, std::size_t sequence);
// What the columns of ModelTableText mean, for the line above the first table.
std::string ModelLegendText();
// For every traced input of the comparison: its table in the sequence, and after the first traced
// input, each other's headline against it; empty when no input is traced.
std::string ModelCompareText(const Comparison& comparison, std::size_t sequence);

// One sequence of one input's model as JSON (docs/compare-json.md, "models").
nlohmann::json ModelSequenceJson(const InputModel& model, std::size_t sequence);
