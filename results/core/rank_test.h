// Rank statistics for two sets of repeated runs (A and B): the Mann–Whitney test, exact for any number
// of runs; the Hodges–Lehmann shift of B against A with its distribution-free interval; and the
// Benjamini–Hochberg procedure for testing many cells at once. Nothing here assumes that counts are
// normally distributed, and ties (counts are multiples of 100) are handled exactly.
#pragma once

#include <optional>
#include <utility>
#include <vector>

// The level at which a difference is called beyond the noise: two-sided, 5 %, one in 20 (the form in
// which calls compare whole numbers, so that a p of exactly 0.05 is never lost to rounding).
inline constexpr int SIGNIFICANCE_ONE_IN = 20;
inline constexpr double SIGNIFICANCE = 1.0 / SIGNIFICANCE_ONE_IN;

struct RankTest {
    double u = 0;  // pairs (a, b) with b > a, a tie counting one half: 0 .. n*m
    double p = 1;  // two-sided: how often a split of the pooled runs lies at least as far from the middle
    // p as a fraction of whole numbers: the splits at least as far from the middle, and all C(n+m, n)
    // of them. Held exactly up to 2^53 (every split of up to 56 runs in all); beyond, to about 1e-12.
    double tail = 1, splits = 1;
};

// Both sets non-empty. Exact at every size: every split of the pooled runs into sets of these sizes is
// counted, tied values given their mean rank.
RankTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b);

// The median of values already in ascending order (not empty): the middle one, or the mean of the two
// middle ones.
double MedianOfSorted(const std::vector<double>& sorted);

// The smallest two-sided p the rank test can give for n runs against m: 2 / C(n+m, n) for equal sets
// (the split and its mirror, the sets swapped, lie equally far out), 1 / C(n+m, n) for unequal ones,
// reached when the larger set's runs tie with one another and the other lies apart (without ties it is
// 2 / C(n+m, n) there too). Above SIGNIFICANCE no difference however large can be told; the fewest runs
// that can be told are 4 against 4, 3 against 4, 2 against 5 and 1 against 19 (without ties: 3 against
// 5, 2 against 8, 1 against 39). EnoughRunsToTell decides this in whole numbers.
double SmallestRankP(int n, int m);
bool EnoughRunsToTell(int n, int m);

// Benjamini–Hochberg: each p multiplied by (how many) / (its rank among them), made monotone, at most 1.
std::vector<double> AdjustedP(const std::vector<double>& p);

// A family of rank tests judged together (a sequence's cells): each member's test, its adjusted p, and
// whether it is called different. Calls follow the Benjamini–Hochberg step-up at SIGNIFICANCE decided
// on the tests' whole-number counts (p * members <= SIGNIFICANCE * rank, exactly), and the adjusted p
// agrees with the call. When nothing differs, any call at all in the family comes at most 5 % of the
// time (for members that vary independently or together); otherwise the expected share of false
// calls among the calls stays at 5 %. A lone differing member among many needs p <= 5 % / members.
struct FamilyVerdict {
    RankTest test;
    double pAdjusted = 1;
    bool different = false;
};
using RunSamples = std::pair<std::vector<double>, std::vector<double>>;  // A's runs, B's runs
std::vector<FamilyVerdict> JudgeFamily(const std::vector<RunSamples>& family);

// The shift of B against A: the median of the n*m differences b - a (Hodges–Lehmann), and the
// interval between the c-th smallest and c-th largest difference (Moses), with c the largest for which
// the rank test's distribution without ties gives a confidence of at least 1 - SIGNIFICANCE. Without
// ties the interval is the set of shifts the rank test would not reject, and its coverage exact; tied
// values widen it (its coverage is then at least the figure), so the test, not the interval, decides.
// Too few runs give none.
struct ShiftEstimate {
    double shift = 0;
    std::optional<double> low, high;
    double confidence = 0;  // the interval's coverage (e.g. 0.968 for 5 runs against 5)
};
ShiftEstimate HodgesLehmann(const std::vector<double>& a, const std::vector<double>& b);
