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
    const LineFit fit = TheilSen({0, 1, 2, 3, 4}, {1, 3, 2, 5, 6});
    EXPECT_DOUBLE_EQ(fit.slope, 1.125);
    EXPECT_DOUBLE_EQ(fit.intercept, 1.5);
    ASSERT_TRUE(fit.low && fit.high);
    EXPECT_DOUBLE_EQ(*fit.low, -1);
    EXPECT_DOUBLE_EQ(*fit.high, 3);
    EXPECT_DOUBLE_EQ(fit.confidence, 1 - 2.0 / 120);
}

TEST(TheilSen, TooFewPointsForAnIntervalStillGiveALine) {
    // Four points: the order with no discordant pair alone has probability 1/24 > 0.025.
    const LineFit four = TheilSen({0, 10, 20, 30}, {5, 6, 7, 8});
    EXPECT_DOUBLE_EQ(four.slope, 0.1);
    EXPECT_DOUBLE_EQ(four.intercept, 5);
    EXPECT_FALSE(four.low);
    const LineFit two = TheilSen({100, 300}, {2, 1});
    EXPECT_DOUBLE_EQ(two.slope, -0.005);
    EXPECT_DOUBLE_EQ(two.intercept, 2.5);  // the median of 2 + 0.5 and 1 + 1.5
}

// P(K <= k) by listing every order of n items and counting its inversions.
std::vector<double> EnumeratedInversionCdf(int n) {
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> counts(static_cast<std::size_t>(n * (n - 1) / 2 + 1), 0);
    double total = 0;
    do {
        int inversions = 0;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                inversions += order[static_cast<std::size_t>(i)] > order[static_cast<std::size_t>(j)];
        counts[static_cast<std::size_t>(inversions)] += 1;
        total += 1;
    } while (std::next_permutation(order.begin(), order.end()));
    for (std::size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
    for (double& c : counts) c /= total;
    return counts;
}

TEST(TheilSen, SensCoverageIsTheEnumeratedDistributionsOfEveryOrder) {
    for (int n : {3, 5, 7, 8}) {
        const std::vector<double> cdf = EnumeratedInversionCdf(n);
        for (std::int64_t a = 1; a <= n * (n - 1) / 4; ++a)
            EXPECT_NEAR(SenCoverage(n, a), 1 - 2 * cdf[static_cast<std::size_t>(a - 1)], 1e-12)
                << n << " " << a;
    }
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
    const LineFit fit = TheilSen(x, y);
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
        const LineFit fit = TheilSen(x, y);
        ASSERT_TRUE(fit.low) << n;
        EXPECT_GE(fit.confidence, 0.95) << n;
        EXPECT_LT(fit.confidence, 0.96) << n;
        EXPECT_LT(*fit.low, fit.slope);
        EXPECT_GT(*fit.high, fit.slope);
    }
}

TEST(TheilSen, OneSlowFrameDoesNotMoveTheLine) {
    // A ramp of 150 frames on 2 ms + 2.4 us a sprite, with a deterministic jitter of up to 0.3 ms.
    std::vector<double> x, y;
    for (int k = 0; k < 150; ++k) {
        x.push_back(100.0 * k);
        y.push_back(2 + 0.0024 * x.back() + 0.3 * std::sin(1.7 * k));
    }
    const LineFit clean = TheilSen(x, y);
    y[140] += 300;  // one frame stalled by 300 ms near the ramp's end
    const LineFit stalled = TheilSen(x, y);
    EXPECT_NEAR(stalled.slope, clean.slope, 0.005 * clean.slope);
    EXPECT_NEAR(stalled.intercept, clean.intercept, 0.1);
    // Least squares, for contrast: the same frame moves its slope by a fifth.
    const auto leastSquaresSlope = [&] {
        const double mx = std::accumulate(x.begin(), x.end(), 0.0) / 150,
                     my = std::accumulate(y.begin(), y.end(), 0.0) / 150;
        double sxy = 0, sxx = 0;
        for (int k = 0; k < 150; ++k) sxy += (x[k] - mx) * (y[k] - my), sxx += (x[k] - mx) * (x[k] - mx);
        return sxy / sxx;
    };
    EXPECT_GT(std::fabs(leastSquaresSlope() - clean.slope), 0.1 * clean.slope);
}

TEST(TheilSen, ManyPointsAreThinnedToTheLimitAndStillFitTheLine) {
    std::vector<double> x, y;
    for (int k = 0; k < 7000; ++k) {
        x.push_back(k);
        y.push_back(1 + 0.5 * k + (k % 7 == 0 ? 40.0 : 0.0));
    }
    const LineFit fit = TheilSen(x, y);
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
        EXPECT_NEAR(cell->fixedMs, e.fixedMs, 1e-9);
        EXPECT_NEAR(cell->perSpriteNs, e.perSpriteNs, 1e-6);
        EXPECT_NEAR(*cell->spritesPerSecond, 1e9 / e.perSpriteNs, 1e-3);
        EXPECT_NEAR(*cell->countAt20ms, e.at20, 1e-6);
        EXPECT_NEAR(*cell->countAt33ms, e.at33, 1e-6);
        EXPECT_EQ(cell->report50, e.report50);
        EXPECT_EQ(cell->report30, e.report30);
        EXPECT_NEAR(cell->scatterMs, 0, 1e-9);  // frames on the line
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

}  // namespace
