// What the results tool calls the parts of a report in its tables, charts and records: the two
// sequences and the 24 cells of each threshold, named from the report's layout (bench/report_layout.h).
#pragma once

#include <string>

// "Sequence 1: Graphics", "Sequence 2: Graphics with the per-sprite loop"; `sequence` is 0 or 1.
std::string SequenceTitle(int sequence);
// "16->32 Masked", "collision 16->64": the name of a cell (0..23) for tables and charts.
std::string CellName(int cell);
