// The pacing rule: present intervals held to one refresh interval (or a whole number of them).
#include "results/core/pacing.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "results/core/report_names.h"

namespace {

// Takes its own copy because sorting would destroy the order JudgeIntervals needs for pairing
// neighbours. An even count averages the middle two: 16, 17, 18, 40 gives 17.5.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Grows with the median: 16.67 ms allows about 0.67 ms either way.
double Tolerance(double medianMs) {
    return std::max(0.1, 0.04 * medianMs);
}

}  // namespace

PacingVerdict JudgeIntervals(const std::vector<double>& intervalsMs) {
    PacingVerdict verdict;
    verdict.intervals = static_cast<int>(intervalsMs.size());
    verdict.medianMs = Median(intervalsMs);
    const double m = verdict.medianMs;
    // These exits keep the count and median but leave `hertz` empty. The lower bound also keeps a
    // zero median out of the divisions below.
    if (verdict.intervals < PACING_FEWEST_INTERVALS || m < PACED_FASTEST_MS || m > PACED_SLOWEST_MS)
        return verdict;
    const double tolerance = Tolerance(m);
    // Whole intervals of one to `most` refreshes: how many, 0 for none.
    auto refreshes = [m, tolerance](double span, double most) {
        // The tolerance is not multiplied by k. With m = 16.67, a span of 50.3 gives k = 3 and is
        // 0.29 off, so it passes; a span under half of m rounds to 0 and fails.
        const double k = std::round(span / m);
        return k >= 1 && k <= most && std::abs(span - k * m) <= tolerance ? k : 0;
    };
    int atOne = 0;
    int atWhole = 0;
    const std::size_t n = intervalsMs.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (const double k = refreshes(intervalsMs[i], 4); k > 0) {
            ++atWhole;
            if (k == 1) ++atOne;
        } else if (i + 1 < n && refreshes(intervalsMs[i] + intervalsMs[i + 1], 8) >= 2) {
            // A stamp taken late (its thread woke late) lengthens one interval and shortens the next
            // by as much: the two still span whole refreshes.
            atWhole += 2;
            // The partner is already counted, so it must not be judged again. With a 16.7 ms
            // median, 20.0 and 13.4 both miss the grid alone but add up to 33.4, two refreshes;
            // both count as whole, neither as a single refresh.
            ++i;
        }
    }
    // Cross-multiplied to stay in whole numbers: 30 intervals need at least 15 at one refresh and
    // 27 on the grid.
    if (2 * atOne >= verdict.intervals && 10 * atWhole >= 9 * verdict.intervals)
        verdict.hertz = static_cast<int>(std::lround(1000 / m));
    return verdict;
}

PacingVerdict JudgePresentProbe(const PresentProbe& probe) {
    PacingVerdict verdict = JudgeIntervals(probe.freeMs);
    if (!verdict.hertz) return verdict;
    const PacingVerdict spun = JudgeIntervals(probe.spunMs);
    // Too few spun intervals cannot confirm pacing. Free frames at 16.67 ms that become 20.67 ms
    // when spun differ by 4 ms, beyond the 0.67 allowed, so the rate is dropped while the free
    // frames' count and median stay.
    if (spun.intervals < PACING_FEWEST_INTERVALS ||
        std::abs(spun.medianMs - verdict.medianMs) > Tolerance(verdict.medianMs))
        verdict.hertz.reset();
    return verdict;
}

// Relies on `frames` being in present order. n frames of the sequence give n - 1 intervals, so one
// frame or none gives an empty list.
std::vector<double> PresentIntervalsMs(const std::vector<TracedFrame>& frames, int sequence) {
    std::vector<double> intervals;
    const TracedFrame* before = nullptr;
    for (const TracedFrame& frame : frames) {
        if (frame.sequence != sequence) continue;
        if (before)
            intervals.push_back(static_cast<double>(frame.presentReturnedNs - before->presentReturnedNs) /
                                1e6);
        before = &frame;
    }
    return intervals;
}

void JudgeTracedPacing(const std::vector<TracedFrame>& frames, RunPacing& pacing) {
    for (int s = 0; s < 2; ++s) {
        // Sequences are numbered from 1, slots from 0. A slot without intervals is left as it was;
        // one with too few still gets a verdict, without a rate.
        const std::vector<double> intervals = PresentIntervalsMs(frames, s + 1);
        if (!intervals.empty()) pacing.sequences[s] = JudgeIntervals(intervals);
    }
}

std::string NotShownWarning(const std::vector<TracedFrame>& frames) {
    // The key order groups the cells by sequence, which lets the loop below write each sequence's
    // heading once. Stages 6 and 7 both land in cell 3.
    std::map<std::pair<int, int>, int> notShown;  // (sequence, cell): frames
    for (const TracedFrame& frame : frames)
        if (!frame.shown) ++notShown[{frame.sequence, frame.stage / 2}];
    if (notShown.empty()) return {};
    std::string cells;
    int sequence = 0;
    for (const auto& [where, count] : notShown) {
        if (where.first != sequence) {
            cells += std::string(sequence ? "; " : "") + "in sequence " + std::to_string(where.first) + "'s ";
            sequence = where.first;
        } else {
            cells += ", ";
        }
        cells +=
            CellName(where.second) + " (" + std::to_string(count) + (count == 1 ? " frame)" : " frames)");
    }
    return "warning: presents showed nothing (an occluded or minimised window, a lost device) " + cells +
           ": those cells timed frames that were never on screen.";
}

std::string PacingWarning(const RunPacing& pacing) {
    // `rates` and `where` grow together, so one index names a rate and its place.
    std::vector<int> rates;
    std::vector<std::string> where;
    if (pacing.probe && pacing.probe->hertz) {
        rates.push_back(*pacing.probe->hertz);
        where.push_back("before the run");
    }
    for (int s = 0; s < 2; ++s)
        if (const auto& sequence = pacing.sequences[s]; sequence && sequence->hertz) {
            rates.push_back(*sequence->hertz);
            where.push_back("in sequence " + std::to_string(s + 1));
        }
    if (rates.empty()) return {};
    const bool oneRate = std::all_of(rates.begin(), rates.end(), [&](int r) { return r == rates[0]; });
    std::string places;
    for (std::size_t i = 0; i < where.size(); ++i) {
        places += i == 0 ? "" : i + 1 == where.size() ? " and " : ", ";
        // Differing rates are named at each place, as in "at 60 Hz before the run and at 59 Hz in
        // sequence 1"; a shared one is named once, ahead of the places.
        places += (oneRate ? "" : "at " + std::to_string(rates[i]) + " Hz ") + where[i];
    }
    const std::string paced =
        oneRate ? "paced at " + std::to_string(rates[0]) + " Hz (" + places + ")" : "paced (" + places + ")";
    return "warning: frames were " + paced +
           ": vertical sync appears to be on: the counts measure the display's refresh, not the renderer.";
}
