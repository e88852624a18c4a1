// The rank statistics against cases worked out by hand (the splits counted on paper), against
// brute-force enumerations written here apart from the code (every split of small samples, every
// choice from each tie group of large ones), and the calls at the boundary of 5 %.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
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

// Twice the mid-rank of each pooled value, by counting the values below and equal to it.
std::vector<long> DoubledMidRanks(const std::vector<double>& pooled) {
    std::vector<long> ranks;
    for (double x : pooled) {
        long below = 0, equal = 0;
        for (double y : pooled) {
            below += y < x;
            equal += y == x;
        }
        ranks.push_back(2 * below + equal + 1);
    }
    return ranks;
}

// The two-sided p by trying every split of the pooled values (up to 20 of them): the share of splits
// whose second set's rank sum lies at least as far from its mean as the observed one.
double EnumeratedP(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> pooled = a;
    pooled.insert(pooled.end(), b.begin(), b.end());
    const std::vector<long> ranks = DoubledMidRanks(pooled);
    const long n = static_cast<long>(pooled.size()), m = static_cast<long>(b.size());
    long observed = 0;
    for (std::size_t i = a.size(); i < pooled.size(); ++i) observed += ranks[i];
    const long centre = m * (n + 1);
    double atLeast = 0, all = 0;
    for (std::uint32_t set = 0; set < (1u << n); ++set) {
        if (std::popcount(set) != m) continue;
        long sum = 0;
        for (long i = 0; i < n; ++i)
            if (set >> i & 1) sum += ranks[static_cast<std::size_t>(i)];
        all += 1;
        atLeast += std::labs(sum - centre) >= std::labs(observed - centre);
    }
    return atLeast / all;
}

double Choose(int n, int k) {
    double result = 1;
    for (int i = 1; i <= k; ++i) result = result * (n - k + i) / i;
    return result;
}

// The two-sided p for samples drawn from a few values, by running through how many of each value the
// second set takes (the splits of a tie group are alike; C(t, j) of them take j of its t runs).
double GroupEnumeratedP(const std::vector<int>& inA, const std::vector<int>& inB) {
    const std::size_t groups = inA.size();
    std::vector<int> size(groups);
    std::vector<long> rank(groups);  // doubled mid-rank of each group's value
    int n = 0, m = 0;
    long observed = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        size[g] = inA[g] + inB[g];
        rank[g] = 2 * n + size[g] + 1;
        n += size[g];
        m += inB[g];
        observed += inB[g] * rank[g];
    }
    const long centre = static_cast<long>(m) * (n + 1), distance = std::labs(observed - centre);
    double atLeast = 0, all = 0;
    std::vector<int> take(groups, 0);
    auto walk = [&](auto& self, std::size_t g, int left, long sum, double ways) -> void {
        if (g + 1 == groups) {
            if (left > size[g]) return;
            const double w = ways * Choose(size[g], left);
            all += w;
            if (std::labs(sum + left * rank[g] - centre) >= distance) atLeast += w;
            return;
        }
        for (int j = 0; j <= std::min(left, size[g]); ++j)
            self(self, g + 1, left - j, sum + j * rank[g], ways * Choose(size[g], j));
    };
    walk(walk, 0, m, 0, 1);
    return atLeast / all;
}

std::vector<double> Repeated(const std::vector<int>& times) {
    std::vector<double> values;
    for (std::size_t v = 0; v < times.size(); ++v) values.insert(values.end(), times[v], 1000.0 + 100.0 * v);
    return values;
}

TEST(RankTest, MannWhitneyMatchesEveryLittleSplitWithTies) {
    // Samples of 1 to 9 a side drawn from a few counts, so that ties within and across the sets abound,
    // against every split counted.
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 1 + static_cast<int>(random() % 9), m = 1 + static_cast<int>(random() % 9);
        const unsigned values = 2 + random() % 5;
        std::vector<double> a, b;
        for (int i = 0; i < n; ++i) a.push_back(100.0 * (random() % values));
        for (int i = 0; i < m; ++i) b.push_back(100.0 * (random() % values) + (trial % 3 ? 100 : 0));
        const RankTest test = MannWhitney(a, b);
        const double expected = EnumeratedP(a, b);
        EXPECT_NEAR(test.p, expected, 1e-12) << ::testing::PrintToString(a) << ::testing::PrintToString(b);
        EXPECT_NEAR(test.tail / test.splits, expected, 1e-12);
        EXPECT_DOUBLE_EQ(test.splits, Choose(n + m, n));
    }
}

TEST(RankTest, MannWhitneyExactBeyondFortyRuns) {
    // 21 against 21 apart: only the two extreme splits of C(42, 21) = 538257874440 lie as far out.
    std::vector<double> low, high;
    for (int i = 1; i <= 21; ++i) low.push_back(i);
    for (int i = 22; i <= 42; ++i) high.push_back(i);
    RankTest test = MannWhitney(low, high);
    EXPECT_DOUBLE_EQ(test.u, 441);
    EXPECT_EQ(test.tail, 2);
    EXPECT_EQ(test.splits, 538257874440.0);
    EXPECT_NEAR(test.p, 2 / 538257874440.0, 1e-24);

    // Ten 1s and eleven 2s against eleven 2s and ten 3s: B takes j1, j2, j3 of the groups of 10, 22 and
    // 10 (doubled mid-ranks 11, 43, 75) with C(10,j1) C(22,j2) C(10,j3) splits each; 1410864 of them lie
    // at least 320 from the centre 903, as B's 1223 does (a normal approximation with the tie correction
    // gives 1.06e-5).
    std::vector<double> a(10, 1.0), b(11, 2.0);
    a.insert(a.end(), 11, 2.0);
    b.insert(b.end(), 10, 3.0);
    test = MannWhitney(a, b);
    EXPECT_DOUBLE_EQ(test.u, 380.5);
    EXPECT_EQ(test.tail, 1410864);
    EXPECT_NEAR(test.p, 1410864 / 538257874440.0, 1e-20);

    // One run against many, apart: 2 of the n + 1 places for the one run lie at the ends; when the many
    // tie with one another, the one run's place among them is no longer as far out, and only 1 is.
    for (int many : {19, 39, 40, 45, 200}) {
        std::vector<double> apart, tied(static_cast<std::size_t>(many), 6000);
        for (int i = 0; i < many; ++i) apart.push_back(6000 + i);
        EXPECT_NEAR(MannWhitney({5000}, apart).p, 2.0 / (many + 1), 1e-15) << many;
        EXPECT_NEAR(MannWhitney({5000}, tied).p, 1.0 / (many + 1), 1e-15) << many;
    }

    // 100 against 100 with heavy ties, against the choices from each tie group run through.
    struct Case {
        std::vector<int> inA, inB;  // how many runs of each count, 1000, 1100, ...
    };
    const Case cases[] = {
        {{30, 40, 20, 10}, {10, 30, 35, 25}},
        {{25, 25, 25, 25}, {20, 30, 25, 25}},  // barely apart: p far from 0
        {{50, 50, 0}, {0, 50, 50}},
        {{60, 30, 10}, {0, 0, 100}},  // B all at the top: p tiny
        {{3, 90, 7}, {7, 90, 3}},
    };
    for (const Case& c : cases) {
        const double expected = GroupEnumeratedP(c.inA, c.inB);
        test = MannWhitney(Repeated(c.inA), Repeated(c.inB));
        EXPECT_NEAR(test.p, expected, 1e-10 * expected) << ::testing::PrintToString(c.inA);
        EXPECT_NEAR(MannWhitney(Repeated(c.inB), Repeated(c.inA)).p, expected, 1e-10 * expected);
    }
}

TEST(RankTest, TooFewRunsCannotTellAnyDifference) {
    struct Case {
        int n, m;
        double smallest;
        bool enough;
    };
    const Case cases[] = {
        {1, 1, 1, false},
        {2, 2, 2.0 / 6, false},
        {3, 3, 2.0 / 20, false},
        {4, 4, 2.0 / 70, true},
        {5, 5, 2.0 / 252, true},
        {3, 4, 1.0 / 35, true},
        {2, 4, 1.0 / 15, false},
        {2, 5, 1.0 / 21, true},
        {1, 18, 1.0 / 19, false},
        {1, 19, 1.0 / 20, true},
        {1, 40, 1.0 / 41, true},
        {3, 5, 1.0 / 56, true},
        {1, 1000, 1.0 / 1001, true},
        {0, 5, 1, false},
    };
    for (const Case& c : cases) {
        if (c.n > 0) {
            EXPECT_NEAR(SmallestRankP(c.n, c.m), c.smallest, 1e-12) << c.n << " against " << c.m;
        }
        EXPECT_EQ(EnoughRunsToTell(c.n, c.m), c.enough) << c.n << " against " << c.m;
        EXPECT_EQ(EnoughRunsToTell(c.m, c.n), c.enough) << c.m << " against " << c.n;
    }
}

TEST(RankTest, EnoughRunsMeansSomeRunsAreCalled) {
    // Whatever the run counts, "enough" holds exactly when the most telling runs, the smaller set apart
    // from the larger one's tied runs, are called different.
    for (int n = 1; n <= 12; ++n) {
        for (int m : {1, 2, 3, 4, 5, 7, 8, 9, 12, 18, 19, 20, 38, 39, 40, 41, 60}) {
            std::vector<double> a, b;
            for (int i = 0; i < n; ++i) a.push_back(n <= m ? 4000 + i : 4000);
            for (int i = 0; i < m; ++i) b.push_back(n <= m ? 5000 : 5000 + i);
            const std::vector<FamilyVerdict> judged = JudgeFamily({{a, b}});
            EXPECT_EQ(judged[0].different, EnoughRunsToTell(n, m)) << n << " against " << m;
            EXPECT_NEAR(judged[0].test.p, SmallestRankP(n, m), 1e-15) << n << " against " << m;
        }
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

TEST(RankTest, FamilyCallsAtTheLineAreExact) {
    const std::vector<double> one = {5000};
    std::vector<double> thirtyNine, thirtyEight;
    for (int i = 0; i < 39; ++i) thirtyNine.push_back(6000 + 100 * i);
    thirtyEight.assign(thirtyNine.begin(), thirtyNine.end() - 1);
    // 48 cells of 1 run against 39, apart: p = 2/40 = 0.05 in each, adjusted 0.05 * 48 / 48 = 0.05
    // (0.05000000000000001 in doubles): every cell called, the adjusted p exactly 0.05. The same
    // against 19 tied runs: 1/20.
    for (const std::vector<double>& many : {thirtyNine, std::vector<double>(19, 6000)}) {
        std::vector<RunSamples> family(48, {one, many});
        const std::vector<FamilyVerdict> judged = JudgeFamily(family);
        for (const FamilyVerdict& verdict : judged) {
            EXPECT_EQ(verdict.test.p, 0.05);
            EXPECT_EQ(verdict.pAdjusted, 0.05);
            EXPECT_TRUE(verdict.different);
        }
    }
    // 1 against 38: 2/39 is above the line in every cell, so nothing is called.
    std::vector<FamilyVerdict> judged = JudgeFamily(std::vector<RunSamples>(48, {one, thirtyEight}));
    for (const FamilyVerdict& verdict : judged) {
        EXPECT_GT(verdict.pAdjusted, 0.05);
        EXPECT_FALSE(verdict.different);
    }
    // Step-up: 2/56 = 0.036 (3 against 5, apart) and 0.05 (1 against 39): neither is at or below
    // 0.05 / 2, both are at or below 0.05 * 2 / 2, so both are called, each adjusted to 0.05.
    judged = JudgeFamily({{{1, 2, 3}, {4, 5, 6, 7, 8}}, {one, thirtyNine}});
    for (const FamilyVerdict& verdict : judged) {
        EXPECT_TRUE(verdict.different);
        EXPECT_EQ(verdict.pAdjusted, 0.05);
    }
    // A lone differing cell among 48: 5 runs against 5 apart give 2/252 = 0.0079, above 0.05 / 48, and
    // no other cell lifts the line: not called, adjusted 2/252 * 48.
    std::vector<RunSamples> family(47, {{1, 2, 3, 4, 5}, {3, 1, 5, 2, 4}});
    family.push_back({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
    judged = JudgeFamily(family);
    EXPECT_NEAR(judged.back().pAdjusted, 2.0 / 252 * 48, 1e-12);
    for (const FamilyVerdict& verdict : judged) EXPECT_FALSE(verdict.different);
}

TEST(RankTest, FamilyCallsAtTheLineBeyondTheDoublesWholeNumbers) {
    // 42 runs of 1000 against 21 of 1000 and 3 of 1100: a split holds all three higher runs in B with
    // chance 24 * 23 * 22 / (66 * 65 * 64) = 23/520, the only split as far out; C(66, 24) is about 6e17,
    // beyond the doubles' whole numbers. 23 such cells and 3 alike cells (p = 1) make a family of 26:
    // the 23rd p times 26 / 23 is 1/20 exactly, so the 23 are called. With a fourth alike cell the
    // line moves to 27 / 520 and nothing is.
    std::vector<double> b(21, 1000);
    b.insert(b.end(), 3, 1100);
    const RunSamples apart = {std::vector<double>(42, 1000), b};
    const RunSamples alike = {{1000, 1100, 1200}, {1100, 1200, 1000}};
    std::vector<RunSamples> family(23, apart);
    family.insert(family.end(), 3, alike);
    std::vector<FamilyVerdict> judged = JudgeFamily(family);
    for (std::size_t i = 0; i < 23; ++i) {
        EXPECT_NEAR(judged[i].test.p, 23.0 / 520, 1e-15);
        EXPECT_GT(judged[i].test.splits, 9007199254740992.0);
        EXPECT_TRUE(judged[i].different) << i;
        EXPECT_EQ(judged[i].pAdjusted, 0.05);
    }
    family.push_back(alike);
    judged = JudgeFamily(family);
    for (const FamilyVerdict& verdict : judged) EXPECT_FALSE(verdict.different);
}

// The number of ways U = u for n runs against m without ties: partitions of u into at most n parts of
// at most m each.
double UWays(int u, int n, int m) {
    if (u < 0) return 0;
    if (u == 0) return 1;
    if (n == 0 || m == 0) return 0;
    static std::vector<std::vector<std::vector<double>>> memo;
    if (memo.empty()) memo.assign(31, std::vector<std::vector<double>>(31, std::vector<double>(901, -1)));
    double& known =
        memo[static_cast<std::size_t>(n)][static_cast<std::size_t>(m)][static_cast<std::size_t>(u)];
    if (known < 0) known = UWays(u - m, n - 1, m) + UWays(u, n, m - 1);  // a part of size m, or none
    return known;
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

    // 30 against 30: the cut c from U's distribution counted as partitions. B - A takes the values
    // 1..59, the value v for min(v, 60 - v) pairs, so the c-th smallest difference is the v with
    // v(v+1)/2 >= c for the first time.
    std::vector<double> a, b;
    for (int i = 0; i < 30; ++i) {
        a.push_back(i);
        b.push_back(i + 30);
    }
    const double splits = Choose(60, 30);
    double below = 0;
    int c = 0;
    while (below + UWays(c, 30, 30) <= 0.025 * splits) below += UWays(c++, 30, 30);
    int v = 1;
    while (v * (v + 1) / 2 < c) ++v;
    estimate = HodgesLehmann(a, b);
    ASSERT_TRUE(estimate.low && estimate.high);
    EXPECT_DOUBLE_EQ(estimate.shift, 30);
    EXPECT_DOUBLE_EQ(*estimate.low, v);
    EXPECT_DOUBLE_EQ(*estimate.high, 60 - v);
    EXPECT_NEAR(estimate.confidence, 1 - 2 * below / splits, 1e-12);
    EXPECT_GE(estimate.confidence, 0.95);
}

}  // namespace
