// The cost model against hand calculations and against implementations of its own written here from
// the definitions: Theil-Sen's slope as the point where Kendall's count of the residuals changes sign,
// Sen's interval as the slopes a Kendall test over every order of the points would not reject, and
// a whole run's cells built from lines whose figures are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "results/core/cost_model.h"
#include "tests/results/ramp_frames.h"

namespace {

TEST(TheilSen, FivePointsWorkedByHand) {
    // Slopes of the ten pairs, sorted: -1, 0.5, 1, 1, 1, 1.25, 4/3, 2, 2, 3; median (1 + 1.25) / 2.
    // Intercepts y - 1.125 x: 1, 1.875, -0.25, 1.625, 1.5; median 1.5. Five points: of the 120 orders
    // one has no discordant pair and four have one, so only the outermost slopes bound a 95 % interval,
    // of coverage 1 - 2/120.
    const LineFit fit = *TheilSen({0, 1, 2, 3, 4}, {1, 3, 2, 5, 6});
    EXPECT_DOUBLE_EQ(fit.slope, 1.125);
    EXPECT_DOUBLE_EQ(fit.intercept, 1.5);
    ASSERT_TRUE(fit.low && fit.high);
    EXPECT_DOUBLE_EQ(*fit.low, -1);
    EXPECT_DOUBLE_EQ(*fit.high, 3);
    EXPECT_DOUBLE_EQ(fit.confidence, 1 - 2.0 / 120);
}

TEST(TheilSen, TooFewPointsForAnIntervalStillGiveALine) {
    // Four points: the order with no discordant pair alone has probability 1/24 > 0.025.
    const LineFit four = *TheilSen({0, 10, 20, 30}, {5, 6, 7, 8});
    EXPECT_DOUBLE_EQ(four.slope, 0.1);
    EXPECT_DOUBLE_EQ(four.intercept, 5);
    EXPECT_FALSE(four.low);
    const LineFit two = *TheilSen({100, 300}, {2, 1});
    EXPECT_DOUBLE_EQ(two.slope, -0.005);
    EXPECT_DOUBLE_EQ(two.intercept, 2.5);  // the median of 2 + 0.5 and 1 + 1.5
}

// P(K <= k) by listing every order of the points' residual ranks and counting its discordant pairs:
// pairs of points in different groups of tied x (the groups in order of x) whose ranks fall the
// other way. Without ties, the inversions of an order.
std::vector<double> EnumeratedDiscordantCdf(const std::vector<int>& groups) {
    std::vector<int> group;  // each point's group
    for (std::size_t g = 0; g < groups.size(); ++g)
        group.insert(group.end(), static_cast<std::size_t>(groups[g]), static_cast<int>(g));
    std::vector<int> order(group.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> counts(order.size() * order.size(), 0);
    double total = 0;
    std::size_t most = 0;
    do {
        std::size_t discordant = 0;
        for (std::size_t i = 0; i < order.size(); ++i)
            for (std::size_t j = i + 1; j < order.size(); ++j)
                discordant += group[i] != group[j] && order[i] > order[j];
        counts[discordant] += 1;
        most = std::max(most, discordant);
        total += 1;
    } while (std::next_permutation(order.begin(), order.end()));
    counts.resize(most + 1);
    for (std::size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
    for (double& c : counts) c /= total;
    return counts;
}

std::vector<double> EnumeratedInversionCdf(int n) {
    return EnumeratedDiscordantCdf(std::vector<int>(static_cast<std::size_t>(n), 1));
}

TEST(TheilSen, SensCoverageIsTheEnumeratedDistributionsOfEveryOrder) {
    // Untied x, and x in groups of ties, whose pairs within a group give no slope and are not counted.
    const std::vector<std::vector<int>> cases = {
        {1, 1, 1},       {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
        {2, 1, 1, 1},    {1, 3, 1},       {2, 2, 2, 1},          {3, 3, 2},
        {1, 1, 4, 1, 1}, {2, 1, 2, 1, 2}};
    for (const std::vector<int>& groups : cases) {
        const std::vector<double> cdf = EnumeratedDiscordantCdf(groups);
        const auto pairs = static_cast<std::int64_t>(cdf.size() - 1);  // at most every pair discordant
        for (std::int64_t a = 1; 2 * a <= pairs + 1; ++a)
            EXPECT_NEAR(SenCoverage(groups, a), 1 - 2 * cdf[static_cast<std::size_t>(a - 1)], 1e-12)
                << ::testing::PrintToString(groups) << " a = " << a;
    }
}

TEST(TheilSen, TiedSpriteCountsWorkedByHand) {
    // x = 0, 0, 1, 2, 3: nine pairs of distinct x. Slopes sorted: 0, 1, 1, 1, 1, 4/3, 1.5, 1.5, 2;
    // median 1. Intercepts y - x: 1, 2, 1, 2, 2; median 2. Of the 120 orders of the residuals, the two
    // that put the tied pair lowest and the rest in order have no discordant pair and six have one
    // (the counts over 60 are those of (1 + q + q^2)(1 + q + q^2 + q^3)(1 + ... + q^4)), so only the
    // outermost slopes bound a 95 % interval, of coverage 1 - 2 x 2/120.
    const LineFit tied = *TheilSen({0, 0, 1, 2, 3}, {1, 2, 2, 4, 5});
    EXPECT_DOUBLE_EQ(tied.slope, 1);
    EXPECT_DOUBLE_EQ(tied.intercept, 2);
    ASSERT_TRUE(tied.low && tied.high);
    EXPECT_DOUBLE_EQ(*tied.low, 0);
    EXPECT_DOUBLE_EQ(*tied.high, 2);
    EXPECT_DOUBLE_EQ(tied.confidence, 1 - 4.0 / 120);
    // Two ties among five: 2! 2! of the 120 orders have no discordant pair, 1/30 > 2.5 %: no interval,
    // but still a line (slopes 0, 1, 1, 1, 1, 1.5, 2, 2).
    const LineFit twoTies = *TheilSen({0, 0, 1, 1, 2}, {1, 2, 2, 3, 4});
    EXPECT_DOUBLE_EQ(twoTies.slope, 1);
    EXPECT_FALSE(twoTies.low);
    // Every point at one x: no two give a slope, so there is no line at all.
    EXPECT_FALSE(TheilSen({300, 300, 300}, {4, 5, 6}));
    EXPECT_FALSE(TheilSen({7}, {1}));
}

// Kendall's count for a trial slope: pairs whose residuals y - beta x rise minus pairs whose fall.
int KendallOfResiduals(const std::vector<double>& x, const std::vector<double>& y, double beta) {
    int k = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = i + 1; j < x.size(); ++j) {
            const double d = (y[j] - beta * x[j]) - (y[i] - beta * x[i]);
            k += (d > 0) - (d < 0);
        }
    return k;
}

TEST(TheilSen, SlopeAndIntervalAreWhatKendallsTestOfTheResidualsSays) {
    // Eight points of frame-like times; every trial slope on a fine grid is judged from the
    // definitions: the estimate is where Kendall's count of the residuals changes sign, the interval
    // every slope whose count the enumerated distribution of 8! orders does not put in a 2.5 % tail.
    const std::vector<double> x = {0, 100, 200, 300, 400, 500, 600, 700};
    const std::vector<double> y = {0.61, 0.93, 1.32, 1.49, 3.80, 2.12, 2.47, 2.69};
    const std::vector<double> cdf = EnumeratedInversionCdf(8);
    const int pairs = 28;
    double lastPositive = NAN, firstNegative = NAN, lowAccepted = NAN, highAccepted = NAN;
    for (double beta = -0.01; beta <= 0.02; beta += 1e-7) {
        const int k = KendallOfResiduals(x, y, beta);
        if (k > 0) lastPositive = beta;
        if (k < 0 && std::isnan(firstNegative)) firstNegative = beta;
        const int discordant = (pairs - k) / 2;  // with no ties, K = concordant - discordant
        const int tail = std::min(discordant, pairs - discordant);
        if (2 * cdf[static_cast<std::size_t>(tail)] > 0.05) {
            if (std::isnan(lowAccepted)) lowAccepted = beta;
            highAccepted = beta;
        }
    }
    // With 28 pairs the count is 0 between the 14th and 15th slope; the estimate is their midpoint.
    const LineFit fit = *TheilSen(x, y);
    EXPECT_NEAR(fit.slope, (lastPositive + firstNegative) / 2, 2e-7);
    ASSERT_TRUE(fit.low && fit.high);
    EXPECT_NEAR(*fit.low, lowAccepted, 2e-7);
    EXPECT_NEAR(*fit.high, highAccepted, 2e-7);
}

TEST(TheilSen, IntervalsOfLongRampsCoverAtLeastNinetyFivePerCent) {
    // Exact up to 150 frames, the normal approximation beyond: either way the chosen ranks give a
    // coverage of at least 95 % and hardly more.
    for (int n : {20, 150, 151, 400}) {
        std::vector<double> x, y;
        for (int k = 0; k < n; ++k) {
            x.push_back(100.0 * k);
            y.push_back(1 + 0.002 * x.back() + 0.2 * std::sin(2.3 * k));
        }
        const LineFit fit = *TheilSen(x, y);
        ASSERT_TRUE(fit.low) << n;
        EXPECT_GE(fit.confidence, 0.95) << n;
        EXPECT_LT(fit.confidence, 0.96) << n;
        EXPECT_LT(*fit.low, fit.slope);
        EXPECT_GT(*fit.high, fit.slope);
    }
}

TEST(TheilSen, OneSlowFrameDoesNotMoveTheLine) {
    // Ramps on 2 ms + 2.4 us a sprite with a deterministic jitter of up to 0.3 ms: 150 frames, and 18
    // (the length of a 1,700-sprite cell). One frame stalled by 300 ms, wherever it lies, changes the
    // n - 1 slopes it takes part in, so it moves their median by at most n - 1 ranks of the clean
    // slopes: a share 2/n of them, which weighs more on a short ramp. The bounds on the move are those
    // a separate fit (Python's statistics.median over the same points) found for the worst frame to
    // stall: 0.05 % and 4.7 % of the slope, 0.014 ms and 0.15 ms of the fixed part.
    struct Case {
        int frames;
        double slopeShare, fixedMs;
    };
    for (const Case& c : {Case{150, 0.005, 0.05}, Case{18, 0.05, 0.2}}) {
        std::vector<double> x, y;
        for (int k = 0; k < c.frames; ++k) {
            x.push_back(100.0 * k);
            y.push_back(2 + 0.0024 * x.back() + 0.3 * std::sin(1.7 * k));
        }
        std::vector<double> slopes;
        for (int i = 0; i < c.frames; ++i)
            for (int j = i + 1; j < c.frames; ++j) slopes.push_back((y[j] - y[i]) / (x[j] - x[i]));
        std::sort(slopes.begin(), slopes.end());
        const std::size_t middle = slopes.size() / 2, ranks = static_cast<std::size_t>(c.frames - 1);
        const LineFit clean = *TheilSen(x, y);
        for (int k = 0; k < c.frames; ++k) {
            std::vector<double> stalledY = y;
            stalledY[static_cast<std::size_t>(k)] += 300;
            const LineFit stalled = *TheilSen(x, stalledY);
            EXPECT_NEAR(stalled.slope, clean.slope, c.slopeShare * clean.slope) << c.frames << " " << k;
            EXPECT_NEAR(stalled.intercept, clean.intercept, c.fixedMs) << c.frames << " " << k;
            EXPECT_GE(stalled.slope, slopes[middle - ranks]) << c.frames << " " << k;
            EXPECT_LE(stalled.slope, slopes[middle + ranks]) << c.frames << " " << k;
        }
        // Least squares, for contrast: a frame stalled in the last tenth moves its slope by more than a
        // fifth on the long ramp and by many times itself on the short one.
        std::vector<double> stalledY = y;
        stalledY[static_cast<std::size_t>(c.frames - 1 - c.frames / 10)] += 300;
        const auto leastSquaresSlope = [&](const std::vector<double>& ys) {
            const double n = c.frames, mx = std::accumulate(x.begin(), x.end(), 0.0) / n,
                         my = std::accumulate(ys.begin(), ys.end(), 0.0) / n;
            double sxy = 0, sxx = 0;
            for (std::size_t k = 0; k < x.size(); ++k)
                sxy += (x[k] - mx) * (ys[k] - my), sxx += (x[k] - mx) * (x[k] - mx);
            return sxy / sxx;
        };
        EXPECT_GT(std::fabs(leastSquaresSlope(stalledY) - leastSquaresSlope(y)), 0.2 * clean.slope)
            << c.frames;
    }
}

TEST(TheilSen, ManyPointsAreThinnedToTheLimitAndStillFitTheLine) {
    std::vector<double> x, y;
    for (int k = 0; k < 7000; ++k) {
        x.push_back(k);
        y.push_back(1 + 0.5 * k + (k % 7 == 0 ? 40.0 : 0.0));
    }
    const LineFit fit = *TheilSen(x, y);
    EXPECT_NEAR(fit.slope, 0.5, 1e-9);
    EXPECT_NEAR(fit.intercept, 1, 1e-9);
    ASSERT_TRUE(fit.low);
    EXPECT_GT(fit.confidence, 0.94);
}

TEST(CostModel, CellsOfRampsOnKnownLines) {
    // Stage 0 (cell 0, 16->32 Masked): 2 ms + 2 us a sprite, the device busy for 20 % of a frame:
    // processor-bound. Stage 12 (cell 6, 16->64 Masked*): 1 ms + 5 us a sprite, device 90 %:
    // device-bound. Sequence 2, stage 40 (cell 20, collision 16->32): 4 ms + 20 us, no device time:
    // the present's 30 % stands in, processor-bound. Stage 42 (cell 21): the same with a present of
    // 60 % of the frame (from 35 % to 95 %): device-bound by the present.
    const std::vector<TracedFrame> frames = FramesOf({{1, 0, 2'000'000, 2'000, 15, 0.2},
                                                      {1, 12, 1'000'000, 5'000, 12, 0.9},
                                                      {2, 40, 4'000'000, 20'000, 6, -1},
                                                      {2, 42, 4'000'000, 20'000, 6, -1, 30, 35}});
    ReportTables tables;
    tables.sequences[0].fps50[0] = 9100;
    tables.sequences[0].fps30[0] = 16100;
    tables.sequences[0].fps30[6] = 6800;
    const RunModel run = ModelRun(frames, tables);

    struct Expected {
        std::size_t sequence, cell;
        int frames;
        double fixedMs, perSpriteNs, at20, at33;
        std::int32_t report50, report30;
        double submit, present;
        std::optional<double> deviceShare;
        Bound bound;
        bool fromPresent;
    };
    const Expected cases[] = {
        // (20 - 2) / 0.002 = 9000; (100/3 - 2) / 0.002 = 15666.67.
        {0, 0, 15, 2, 2000, 9000, (100.0 / 3 - 2) / 0.002, 9100, 16100, 0.6, 0.3, 0.2, Bound::Processor,
         false},
        // (20 - 1) / 0.005 = 3800; (100/3 - 1) / 0.005 = 6466.67.
        {0, 6, 12, 1, 5000, 3800, (100.0 / 3 - 1) / 0.005, 0, 6800, 0.6, 0.3, 0.9, Bound::Device, false},
        // (20 - 4) / 0.02 = 800; (100/3 - 4) / 0.02 = 1466.67.
        {1, 20, 6, 4, 20000, 800, (100.0 / 3 - 4) / 0.02, 0, 0, 0.6, 0.3, std::nullopt, Bound::Processor,
         true},
        {1, 21, 6, 4, 20000, 800, (100.0 / 3 - 4) / 0.02, 0, 0, 0.3, 0.6, std::nullopt, Bound::Device, true},
    };
    for (const Expected& e : cases) {
        const std::optional<CellModel>& cell = run.sequences[e.sequence].cells[e.cell];
        ASSERT_TRUE(cell) << "sequence " << e.sequence + 1 << " cell " << e.cell;
        EXPECT_EQ(cell->frames, e.frames);
        EXPECT_NEAR(*cell->fixedMs, e.fixedMs, 1e-9);
        EXPECT_NEAR(*cell->perSpriteNs, e.perSpriteNs, 1e-6);
        EXPECT_NEAR(*cell->spritesPerSecond, 1e9 / e.perSpriteNs, 1e-3);
        EXPECT_NEAR(*cell->countAt20ms, e.at20, 1e-6);
        EXPECT_NEAR(*cell->countAt33ms, e.at33, 1e-6);
        EXPECT_EQ(cell->report50, e.report50);
        EXPECT_EQ(cell->report30, e.report30);
        EXPECT_NEAR(*cell->scatterMs, 0, 1e-9);  // frames on the line
        EXPECT_NEAR(cell->submitShare, e.submit, 1e-9);
        EXPECT_NEAR(cell->presentShare, e.present, 1e-9);
        EXPECT_EQ(cell->deviceShare.has_value(), e.deviceShare.has_value());
        if (e.deviceShare) {
            EXPECT_NEAR(*cell->deviceShare, *e.deviceShare, 1e-6);
        }
        EXPECT_EQ(cell->bound, e.bound);
        EXPECT_EQ(cell->boundFromPresent, e.fromPresent);
        ASSERT_EQ(cell->points.size(), static_cast<std::size_t>(e.frames));
        EXPECT_EQ(cell->points.back().first, 100 * (e.frames - 1));
        EXPECT_NEAR(cell->points.back().second, e.fixedMs + e.perSpriteNs * 1e-6 * 100 * (e.frames - 1),
                    1e-9);
    }
    // Cool-down frames model nothing, nor do cells without frames.
    int modelled = 0;
    for (const SequenceModel& sequence : run.sequences)
        for (const auto& cell : sequence.cells) modelled += cell.has_value();
    EXPECT_EQ(modelled, 4);
    // Headline: the geometric mean of 500,000 and 200,000 sprites a second.
    EXPECT_NEAR(*run.sequences[0].spritesPerSecond, std::sqrt(500000.0 * 200000.0), 1e-3);
    EXPECT_EQ(run.sequences[0].headlineCells, 2);
    EXPECT_NEAR(*run.sequences[1].spritesPerSecond, 50000, 1e-6);
    EXPECT_EQ(run.sequences[1].headlineCells, 2);
}

TEST(CostModel, ARampNeedsThreeFramesEachWithANextFrameInItsSequence) {
    // Stage 2: three frames and a cool-down, a cell. Stage 4: three frames, the last ending sequence 1
    // (Escape) with sequence 2's first frame after it, so two periods: no cell. Stage 6 in
    // sequence 2: two frames and a cool-down: no cell.
    std::vector<TracedFrame> frames = FramesOf(
        {{1, 2, 1'000'000, 1'000, 3, -1}, {1, 4, 1'000'000, 1'000, 3, -1}, {2, 6, 1'000'000, 1'000, 2, -1}});
    frames.erase(frames.begin() + 7);  // stage 4's cool-down frame
    const RunModel run = ModelRun(frames, ReportTables{});
    EXPECT_TRUE(run.sequences[0].cells[1].has_value());
    EXPECT_EQ(run.sequences[0].cells[1]->frames, 3);
    EXPECT_FALSE(run.sequences[0].cells[2].has_value());
    EXPECT_FALSE(run.sequences[1].cells[3].has_value());
    EXPECT_FALSE(run.sequences[1].spritesPerSecond);
}

TEST(CostModel, ARampOfOneSpriteCountHasNoLine) {
    // Stage 2: five frames of 3 ms, all drawing 400 sprites: no two frames give a slope, so the cell
    // has its frames and shares (the sprite loop 60 % of a frame, the present 30 %, the device 40 %)
    // but no line, nor anything read off one. Stage 4 beside it keeps its line of 1 ms + 1 us.
    std::vector<TracedFrame> frames =
        FramesOf({{1, 2, 3'000'000, 0, 5, 0.4}, {1, 4, 1'000'000, 1'000, 4, -1}});
    for (int k = 0; k < 5; ++k) frames[static_cast<std::size_t>(k)].sprites = 400;
    ReportTables tables;
    tables.sequences[0].fps30[1] = 400;
    const RunModel run = ModelRun(frames, tables);
    const std::optional<CellModel>& flat = run.sequences[0].cells[1];
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->frames, 5);
    EXPECT_FALSE(flat->fixedMs);
    EXPECT_FALSE(flat->perSpriteNs);
    EXPECT_FALSE(flat->perSpriteLowNs);
    EXPECT_FALSE(flat->spritesPerSecond);
    EXPECT_FALSE(flat->countAt20ms);
    EXPECT_FALSE(flat->countAt33ms);
    EXPECT_FALSE(flat->scatterMs);
    EXPECT_FALSE(flat->scatter);
    EXPECT_EQ(flat->report30, 400);
    EXPECT_NEAR(flat->submitShare, 0.6, 1e-9);
    EXPECT_NEAR(flat->presentShare, 0.3, 1e-9);
    EXPECT_NEAR(*flat->deviceShare, 0.4, 1e-6);
    EXPECT_EQ(flat->points.size(), 5u);
    const std::optional<CellModel>& sloped = run.sequences[0].cells[2];
    ASSERT_TRUE(sloped && sloped->perSpriteNs);
    EXPECT_NEAR(*sloped->perSpriteNs, 1000, 1e-6);
    // The headline is the one fitted cell's 10^6 sprites a second.
    EXPECT_NEAR(*run.sequences[0].spritesPerSecond, 1e6, 1e-3);
    EXPECT_EQ(run.sequences[0].headlineCells, 1);
}

}  // namespace
