// How far a run's sequences got: the ramps whose 30 fps count was recorded, and in a traced run the
// last stage each sequence's frames reached.
#include "results/core/run_reach.h"

#include <nlohmann/json.hpp>

#include "results/core/report_names.h"

// Cells are walked upwards, so lastRamp ends as the highest cell with a 30 fps count while ramps
// counts them all: with cells 0 to 6 filled, ramps is 7 and lastRamp 6. lastStage stays empty, and
// CutShort then judges by the ramps alone.
RunReach ReachOfTables(const ReportTables& tables) {
    RunReach reach;
    for (std::size_t s = 0; s < 2; ++s) {
        const SequenceTables& sequence = tables.sequences[s];
        SequenceReach& into = reach.sequences[s];
        for (std::size_t c = 0; c < CELL_COUNT; ++c) {
            if (sequence.fps30[c] != 0) {
                ++into.ramps;
                into.lastRamp = static_cast<int>(c);
            }
            // A 50 fps count without a 30 fps one comes from a ramp broken off between the two: it
            // makes the sequence measured without adding to ramps.
            into.measured = into.measured || sequence.fps30[c] != 0 || sequence.fps50[c] != 0;
        }
    }
    return reach;
}

RunReach ReachOfTracedRun(const ReportTables& tables, const std::vector<TracedFrame>& frames) {
    RunReach reach = ReachOfTables(tables);
    // -1 instead of empty says that frames were looked for. A sequence that none of them names
    // keeps it and counts as cut short, even with all its ramps in the tables.
    for (SequenceReach& sequence : reach.sequences) sequence.lastStage = -1;
    // Frames run in order, so each sequence's last frame is the last one naming it.
    for (const TracedFrame& frame : frames)
        if (frame.sequence == 1 || frame.sequence == 2)
            reach.sequences[static_cast<std::size_t>(frame.sequence - 1)].lastStage = frame.stage;
    return reach;
}

namespace {

std::string SequenceText(std::size_t s, const SequenceReach& reach) {
    std::string text = "sequence " + std::to_string(s + 1);
    if (!reach.CutShort()) return text + " whole";
    if (reach.ramps == 0)
        text += " measured no ramp";
    else
        text += " measured " + std::to_string(reach.ramps) + " of " + std::to_string(RAMP_COUNT) +
                " ramps (the last " + CellName(reach.lastRamp) + ", stage " +
                std::to_string(2 * reach.lastRamp) + ")";
    if (reach.lastStage && *reach.lastStage < 0)
        text += ", and it has no frames";
    else if (reach.lastStage)
        text += ", its frames end in stage " + std::to_string(*reach.lastStage);
    return text;
}

}  // namespace

// Both sequences are described even when one alone was cut short; the other then reads "whole".
std::string CutShortText(const RunReach& reach) {
    if (!reach.CutShort()) return {};
    return (reach.MeasuredAnything() ? "" : "nothing measured, every cell 0: ") +
           SequenceText(0, reach.sequences[0]) + "; " + SequenceText(1, reach.sequences[1]);
}

// A lastRamp of -1 becomes null, but a lastStage of -1 is written as the number: null there means
// there were no frames to look at.
nlohmann::json ReachJson(const RunReach& reach) {
    nlohmann::json sequences = nlohmann::json::array();
    for (std::size_t s = 0; s < 2; ++s) {
        const SequenceReach& sequence = reach.sequences[s];
        sequences.push_back(
            {{"sequence", s + 1},
             {"ramps", sequence.ramps},
             {"lastRamp",
              sequence.lastRamp < 0 ? nlohmann::json(nullptr) : nlohmann::json(CellName(sequence.lastRamp))},
             {"lastStage",
              sequence.lastStage ? nlohmann::json(*sequence.lastStage) : nlohmann::json(nullptr)},
             {"cutShort", sequence.CutShort()}});
    }
    return sequences;
}
