// The cost model of a traced run: per ramp cell, frame time = fixed + per sprite x sprites, fitted
// robustly to the ramp's frames, with what it says about the counts and where a frame's time goes.
//
// - A ramp's frames are those drawn in its even stage (stage 2k draws cell k of the report's order),
//   from its first frame (0 sprites) to the one in which the ramp ended, each with a next frame in
//   the same sequence.
// - A frame's time is its period: from its start (before Cls) to the next frame's start. It holds
//   everything the frame loop did for the frame: clear, sprites, stage step, overlay, its own present
//   and key poll. (The body's measured interval instead runs from the stamp before the previous
//   frame's present to the measurement after the sprites: it holds the previous frame's present.)
// - The line is Theil-Sen's: the slope is the median of the slopes between every two frames of
//   different sprite counts, the fixed part the median of each frame's time less slope x sprites. Up
//   to a third of the frames can lie anywhere without moving it far; one slow frame of n moves the
//   slope by at most n - 1 of its n (n - 1) / 2 ranks (it takes part in n - 1 slopes), so further on
//   a short ramp than a long one, and the fixed part by one rank. The interval is Sen's,
//   distribution-free: the slopes a Kendall test of the residuals would not reject at 5 %, exact up
//   to 150 frames and by the normal approximation beyond; frames of one sprite count give no slope
//   between them and the test counts no pair of them. A ramp whose frames all have one sprite count
//   has no two that give a slope: it has no line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "results/core/frames_file.h"
#include "results/core/report_reader.h"

struct LineFit {
    double intercept = 0;
    double slope = 0;
    // Sen's interval of the slope; empty where it is not defined: where even the one order of the
    // residuals with no discordant pair is more likely than 2.5 %, its probability being
    // t1! t2! ... / n! for n points of which t1, t2, ... share an x (1 / n! without ties: fewer than 5
    // points). Beyond 150 points the normal approximation decides.
    std::optional<double> low, high;
    double confidence = 0;  // its exact (or, beyond 150 points, approximate) coverage
};

// Theil-Sen over the pairs of points of distinct x: the slope their median, the intercept the median of
// y - slope x over every point. Empty when no two points have distinct x: no line can be fitted. Above
// THEIL_SEN_MOST_POINTS points it fits every k-th point, so that the pairs stay within memory.
inline constexpr std::size_t THEIL_SEN_MOST_POINTS = 3000;
std::optional<LineFit> TheilSen(const std::vector<double>& x, const std::vector<double>& y);

// The two-sided confidence of Sen's interval between the a-th smallest and a-th largest of the N'
// slopes of pairs of distinct x (a >= 1): 1 - 2 P(K <= a - 1), K the number of discordant pairs among
// them when the residuals fall in a random order, the points in groups of tied x of these sizes (all
// ones without ties). Exposed for the tests.
double SenCoverage(const std::vector<int>& tiedGroups, std::int64_t a);

enum class Bound { Processor, Device };

// What one ramp's frames say. Times in milliseconds, costs in nanoseconds.
struct CellModel {
    int frames = 0;  // frames fitted
    // The line; empty when the frames have fewer than two sprite counts (no two give a slope), and with
    // it every figure drawn from it.
    std::optional<double> fixedMs;
    std::optional<double> perSpriteNs;
    std::optional<double> perSpriteLowNs, perSpriteHighNs;  // Sen's interval, where defined (LineFit)
    double confidence = 0;
    std::optional<double> spritesPerSecond;  // 10^9 / perSpriteNs, when the slope is positive
    // Sprites a frame holds within 20 ms and 33.3 ms by the line: the 50 and 30 fps points.
    std::optional<double> countAt20ms, countAt33ms;
    std::int32_t report50 = 0, report30 = 0;  // the report's counts of the cell
    // How far the frames lie from the line: the median of |time - line| in ms, and of |time - line| /
    // line.
    std::optional<double> scatterMs;
    std::optional<double> scatter;
    // Medians over the frames of the ramp's upper half (at least half its largest sprite count, the
    // frames that decide the counts) of each frame's share of its time: Cls and the sprite loop, the
    // present, and the device's time for the frame where the driver timed it.
    double submitShare = 0;
    double presentShare = 0;
    std::optional<double> deviceShare;
    // Device-bound when the device is busy for more than half of a frame: however much of its work
    // overlaps the processor's, the frame cannot be shorter than the device's part, and below half of
    // it the device waits for the processor more than the processor for it. Processor-bound otherwise.
    // Without device times the present's share stands in (boundFromPresent): the processor waits there
    // for the device to take the frame, though it may also do the driver's own work there.
    Bound bound = Bound::Processor;
    bool boundFromPresent = false;
    // The fitted frames, for the page: sprites and time in ms.
    std::vector<std::pair<std::int32_t, double>> points;
};

struct SequenceModel {
    std::array<std::optional<CellModel>, CELL_COUNT> cells;  // a cell needs 3 frames to be modelled
    // The geometric mean of sprites per second over the cells with a positive slope.
    std::optional<double> spritesPerSecond;
    int headlineCells = 0;
};

struct RunModel {
    std::array<SequenceModel, 2> sequences;
};

// The model of one run from its frames and its report's tables.
RunModel ModelRun(const std::vector<TracedFrame>& frames, const ReportTables& tables);

// The geometric mean of the positive values; empty when there is none.
std::optional<double> GeometricMean(const std::vector<double>& values);

// The cell's rule (CellModel::bound) on a frame's median shares.
Bound BoundOf(std::optional<double> deviceShare, double presentShare);
// "processor" or "device".
const char* BoundName(Bound bound);
