// How far a run's sequences got, told from its report's cells (and in a traced run from its frames):
// a run whose sequences did not all reach their last ramp was cut short (Escape), and one with every
// cell 0 measured nothing, although its report is as valid as a whole run's.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "results/core/frames_file.h"
#include "results/core/report_reader.h"

// Cell c of a table is recorded in stage 2c; the last ramp is stage 46.
inline constexpr int RAMP_COUNT = CELL_COUNT;
inline constexpr int LAST_RAMP_STAGE = 2 * (RAMP_COUNT - 1);

struct SequenceReach {
    // Ramps whose 30 fps count is in the tables. A ramp ends only by recording that count, so its zero
    // is a ramp not finished; a 50 fps cell is 0 also in a whole ramp whose average fell from 50 fps
    // or more straight below 30, and tells nothing here.
    int ramps = 0;
    int lastRamp = -1;      // the last of them (cell 0..23), -1 for none
    bool measured = false;  // some cell of the sequence is not 0
    // Traced runs: the stage of the sequence's last frame, -1 when the frames hold none of it; empty
    // without frames.
    std::optional<int> lastStage;
    // Fewer than every ramp recorded, or frames that end before the last ramp.
    bool CutShort() const { return ramps < RAMP_COUNT || (lastStage && *lastStage < LAST_RAMP_STAGE); }
};

struct RunReach {
    std::array<SequenceReach, 2> sequences;
    bool CutShort() const { return sequences[0].CutShort() || sequences[1].CutShort(); }
    bool MeasuredAnything() const { return sequences[0].measured || sequences[1].measured; }
};

// From the tables alone (a report, an untraced record, or a traced one without its frames).
RunReach ReachOfTables(const ReportTables& tables);
// From the tables and the frames of a traced run.
RunReach ReachOfTracedRun(const ReportTables& tables, const std::vector<TracedFrame>& frames);

// How a cut-short run ended, in one line, e.g. "sequence 1 measured 7 of 24 ramps (the last 16->64
// Masked*, stage 12), its frames end in stage 14; sequence 2 measured no ramp", led by "nothing measured,
// every cell 0: " when that is so; empty for a whole run.
std::string CutShortText(const RunReach& reach);
// Per sequence: {"sequence", "ramps", "lastRamp" (the cell's name or null), "lastStage" (or null),
// "cutShort"} (docs/compare-json.md).
nlohmann::json ReachJson(const RunReach& reach);
