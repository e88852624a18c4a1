// How a run's frames reached the screen: whether they were paced by the display, and which presents
// showed nothing. Whether they were paced by the display: a present that waits for the vertical retrace
// (vertical sync on, forced by a driver's settings or a compositor) holds every frame to the refresh
// interval, and the counts then measure the display, not the renderer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "results/core/frames_file.h"

// The refresh rates taken for a display's: intervals of 1/360 s to 1/23 s.
inline constexpr double PACED_FASTEST_MS = 1000.0 / 360;
inline constexpr double PACED_SLOWEST_MS = 1000.0 / 23;
// Fewer intervals than this tell nothing.
inline constexpr int PACING_FEWEST_INTERVALS = 30;

// What a list of present intervals says.
struct PacingVerdict {
    int intervals = 0;         // intervals judged
    double medianMs = 0;       // their median; 0 without any
    std::optional<int> hertz;  // the refresh rate they were held to, rounded; empty: not paced
    bool operator==(const PacingVerdict&) const = default;
};

// The rule on intervals alone. Paced when there are at least PACING_FEWEST_INTERVALS; their median lies
// among the refresh intervals; at least half of them lie within the tolerance of the median (the
// larger of 0.1 ms and 4 % of it); and at least 90 % within it of one to four times the median (a frame
// whose work outlasts an interval waits for the next retrace: a paced frame is a whole number of
// intervals), an interval off the grid counting with the next when the two together span whole
// refreshes (a stamp taken late, on a busy machine, moves time from the next interval to this one). Frames whose work alone takes a steady time pass too: the probe tells those apart
// (JudgePresentProbe).
PacingVerdict JudgeIntervals(const std::vector<double>& intervalsMs);

// The probe before the runs: `freeMs`, intervals of frames with nothing drawn presented back to back;
// `spunMs`, intervals of the same frames with `spinMs` of busy waiting after each present. A paced
// present absorbs the wait (the frames keep their interval); an unpaced one adds it to each frame. Paced
// when the free frames are by JudgeIntervals and the spun frames' median stays within the tolerance of
// theirs.
struct PresentProbe {
    std::vector<double> freeMs;
    std::vector<double> spunMs;
    double spinMs = 0;
};
PacingVerdict JudgePresentProbe(const PresentProbe& probe);

// A traced run's frames per sequence: the intervals between the returns of consecutive presents
// within the sequence.
std::vector<double> PresentIntervalsMs(const std::vector<TracedFrame>& frames, int sequence);

// What a record knows of its frames' pacing (docs/run-record.md, "pacing"): the probe's verdict before
// the run and, for a traced run, each sequence's on its own frames. Empty: not known (not asked, or a
// record written before).
struct RunPacing {
    std::optional<PacingVerdict> probe;
    std::string probeError;  // why the probe has no verdict, when it failed
    std::optional<PacingVerdict> sequences[2];
    bool operator==(const RunPacing&) const = default;
};

// Each sequence's verdict on a traced run's own frames, for the sequences that presented at least twice.
void JudgeTracedPacing(const std::vector<TracedFrame>& frames, RunPacing& pacing);

// "warning: frames were paced at 60 Hz (...): vertical sync appears to be on, ..." in one line, when
// the probe or a sequence found the frames paced; empty otherwise.
std::string PacingWarning(const RunPacing& pacing);

// "warning: presents showed nothing (...) in sequence 1's 16->32 Masked (5 frames) ...: ..." in one
// line naming each cell (stage 2c and 2c+1 of a sequence are cell c's) whose frames include presents
// that showed nothing, with how many; empty when every frame was shown.
std::string NotShownWarning(const std::vector<TracedFrame>& frames);
