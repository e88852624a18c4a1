// The comparison as terminal text, and the pieces of wording the page shares with it: counts, ratios,
// p-values, the mark of a cell's verdict and the sentence of a sequence's.
#pragma once

#include <string>

#include "results/core/compare.h"

// "8100", "8150.5": medians of an even number of runs may fall between counts.
std::string FormatCount(double value);
std::string FormatRatio(double ratio);
// "0.0079", "0.41", "<0.001".
std::string FormatP(double p);
// "*" different beyond the noise, "~" not told apart, "?" too few runs to tell, "" no ratio.
std::string VerdictMark(const CellVerdict& verdict);
// What the legend says each mark means, one line per mark.
std::string VerdictLegend();
// What the cells of runs cut short are, for text and page alike (two lines).
std::string CutShortNote();
// The sequence's verdict for input `name` against A, e.g. "B/A 0.71, 96.8 % interval 0.69..0.73 over
// the 46 cells every run reached (5 runs a side): different from A (p = 0.0079 for the runs' levels).
// Cells: 44 of 48 different beyond the noise." Too few runs are said as such.
std::string SequenceVerdictText(const SequenceVerdict& verdict, const std::string& name);
// "median 4.2 %, largest 11 % (16->256 Additive* 50 fps); of the sequence's level 2.1 %"; empty below
// two runs.
std::string SpreadText(const SequenceSpread& spread);
// One line per input naming its runs, machine and renderer (printable: no control characters).
std::string DescribeInput(const CompareInput& input);
std::string CompareText(const Comparison& comparison);
