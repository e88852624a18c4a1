// The rank statistics against cases worked out by hand (the splits counted on paper) and checked by a
// brute-force enumeration of every split written apart from this code; the large-sample cases against
// the textbook normal approximation evaluated apart.
#include <gtest/gtest.h>

#include <vector>

#include "results/core/rank_test.h"

namespace {

TEST(RankTest, MannWhitneyExactPValuesOfSmallSamples) {
    struct Case {
        const char* name;
        std::vector<double> a, b;
        double u, p;
    };
    const Case cases[] = {
        // 20 ways to split six runs into three and three; only the two extreme splits lie as far out.
        {"3 against 3, apart", {1, 2, 3}, {4, 5, 6}, 9, 2.0 / 20},
        {"2 against 2, apart", {1, 2}, {3, 4}, 4, 2.0 / 6},
        // Rank sums of three of 1..6: 6 7 8 8 9 9 9 10 10 10 11 11 11 12 12 12 13 13 14 15; B's is 12,
        // 1.5 from the middle 10.5; 14 of the 20 lie at least as far.
        {"interleaved", {1, 3, 5}, {2, 4, 6}, 6, 14.0 / 20},
        // Mid-ranks 1, 3, 3, 3, 5.5, 5.5; B's doubled rank sum 28 lies 7 from the middle 21, as do 6 of
        // the 20 splits (two ones and two sixes taken, or one six and both elevens).
        {"ties across the samples", {1, 2, 2}, {2, 3, 3}, 8, 6.0 / 20},
        {"all equal", {5, 5}, {5, 5}, 2, 1},
        {"5 against 5, apart: 2 of 252", {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, 25, 2.0 / 252},
        {"5 against 5, one pair swapped: 4 of 252", {1, 2, 3, 4, 6}, {5, 7, 8, 9, 10}, 24, 4.0 / 252},
        {"counts in steps of 100, B lower",
         {8100, 7900, 8300, 8000, 8200},
         {5700, 5600, 5800, 5900, 5700},
         0,
         2.0 / 252},
        {"6 against 6 with many ties",
         {900, 1000, 900, 800, 1000, 900},
         {1000, 1100, 1000, 900, 1100, 1000},
         29.5,
         94.0 / 924},
    };
    for (const Case& c : cases) {
        const RankTest test = MannWhitney(c.a, c.b);
        EXPECT_DOUBLE_EQ(test.u, c.u) << c.name;
        EXPECT_NEAR(test.p, c.p, 1e-12) << c.name;
        // The test is symmetric: A against B gives the same p.
        EXPECT_NEAR(MannWhitney(c.b, c.a).p, c.p, 1e-12) << c.name;
    }
}

TEST(RankTest, MannWhitneyNormalApproximationBeyondFortyRuns) {
    std::vector<double> low, high;
    for (int i = 1; i <= 21; ++i) low.push_back(i);
    for (int i = 22; i <= 42; ++i) high.push_back(i);
    // U = 441 = nm; z = (220.5 - 0.5) / sqrt(441 * 43 / 12); p = erfc(z / sqrt 2).
    RankTest test = MannWhitney(low, high);
    EXPECT_DOUBLE_EQ(test.u, 441);
    EXPECT_NEAR(test.p, 3.125399998400882e-08, 1e-15);
    // Ties: ten 1s and eleven 2s against eleven 2s and ten 3s; the variance shrinks by
    // sum(t^3 - t) / (N(N - 1)) over the tie groups of 10, 22 and 10.
    std::vector<double> a(10, 1.0), b(11, 2.0);
    a.insert(a.end(), 11, 2.0);
    b.insert(b.end(), 10, 3.0);
    test = MannWhitney(a, b);
    EXPECT_DOUBLE_EQ(test.u, 380.5);
    EXPECT_NEAR(test.p, 1.0589741285493204e-05, 1e-12);
}

TEST(RankTest, TooFewRunsCannotTellAnyDifference) {
    struct Case {
        int n, m;
        double smallest;
        bool enough;
    };
    const Case cases[] = {
        {1, 1, 1, false},         {3, 3, 2.0 / 20, false}, {3, 4, 2.0 / 35, false}, {3, 5, 2.0 / 56, true},
        {4, 4, 2.0 / 70, true},   {5, 5, 2.0 / 252, true}, {2, 7, 2.0 / 36, false}, {2, 8, 2.0 / 45, true},
        {1, 38, 2.0 / 39, false}, {1, 39, 2.0 / 40, true},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SmallestRankP(c.n, c.m), c.smallest, 1e-12) << c.n << " against " << c.m;
        EXPECT_EQ(EnoughRunsToTell(c.n, c.m), c.enough) << c.n << " against " << c.m;
        EXPECT_EQ(EnoughRunsToTell(c.m, c.n), c.enough) << c.m << " against " << c.n;
    }
}

TEST(RankTest, BenjaminiHochbergAdjustment) {
    // Sorted 0.005 0.01 0.03 0.04 of four: times 4/1, 4/2, 4/3, 4/4 = 0.02 0.02 0.04 0.04, each then the
    // smallest of itself and those ranked above it.
    std::vector<double> adjusted = AdjustedP({0.01, 0.04, 0.03, 0.005});
    const std::vector<double> expected = {0.02, 0.04, 0.04, 0.02};
    ASSERT_EQ(adjusted.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(adjusted[i], expected[i], 1e-12) << i;
    // Monotone: 0.04 ranks first, 0.04 * 3/1 = 0.12 exceeds 0.05 * 3/2 = 0.075 ranked above it, so it
    // takes 0.075; nothing passes 1.
    adjusted = AdjustedP({0.04, 0.05, 0.9});
    EXPECT_NEAR(adjusted[0], 0.075, 1e-12);
    EXPECT_NEAR(adjusted[1], 0.075, 1e-12);
    EXPECT_NEAR(adjusted[2], 0.9, 1e-12);
    adjusted = AdjustedP({0.5, 0.6});
    EXPECT_NEAR(adjusted[0], 0.6, 1e-12);
    EXPECT_NEAR(adjusted[1], 0.6, 1e-12);
    EXPECT_TRUE(AdjustedP({}).empty());
}

TEST(RankTest, HodgesLehmannShiftWithItsInterval) {
    // B - A over 5 x 5 pairs: 6 once, 7 twice, 8 three times, 9 four, 10 five, 11 four, 12 three, 13 two,
    // 14 once. Median 10. P(U <= 2) = 4/252 <= 0.025 < P(U <= 3) = 7/252, so the interval runs from
    // the 3rd smallest (7) to the 3rd largest (13), with coverage 1 - 8/252.
    ShiftEstimate estimate = HodgesLehmann({1, 2, 3, 4, 5}, {11, 12, 13, 14, 15});
    EXPECT_DOUBLE_EQ(estimate.shift, 10);
    ASSERT_TRUE(estimate.low && estimate.high);
    EXPECT_DOUBLE_EQ(*estimate.low, 7);
    EXPECT_DOUBLE_EQ(*estimate.high, 13);
    EXPECT_NEAR(estimate.confidence, 1 - 8.0 / 252, 1e-12);

    // 4 against 4: only the extreme split is rarer than 2.5 % (1/70): the whole range of differences.
    estimate = HodgesLehmann({0, 1, 2, 3}, {10, 11, 12, 13});
    EXPECT_DOUBLE_EQ(estimate.shift, 10);
    ASSERT_TRUE(estimate.low && estimate.high);
    EXPECT_DOUBLE_EQ(*estimate.low, 7);
    EXPECT_DOUBLE_EQ(*estimate.high, 13);
    EXPECT_NEAR(estimate.confidence, 1 - 2.0 / 70, 1e-12);

    // 3 against 3: even the whole range is not 95 % sure (1/20 > 2.5 %). Differences -1 0 0 1 1 1 2 2 3:
    // median 1. An even count of differences takes the mean of the middle two.
    estimate = HodgesLehmann({0, 1, 2}, {1, 2, 3});
    EXPECT_DOUBLE_EQ(estimate.shift, 1);
    EXPECT_FALSE(estimate.low);
    EXPECT_FALSE(estimate.high);
    estimate = HodgesLehmann({0, 2}, {1, 4});
    EXPECT_DOUBLE_EQ(estimate.shift, 1.5);  // differences -1 1 2 4
}

}  // namespace
