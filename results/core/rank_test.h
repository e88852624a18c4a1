// Rank statistics for two sets of repeated runs (A and B): the Mann–Whitney test, exact for the run
// counts people use; the Hodges–Lehmann shift of B against A with its distribution-free interval; and
// the Benjamini–Hochberg adjustment for testing many cells at once. Nothing here assumes that counts
// are normally distributed, and ties (counts are multiples of 100) are handled exactly.
#pragma once

#include <optional>
#include <vector>

// The level at which a difference is called beyond the noise: two-sided, 5 %.
inline constexpr double SIGNIFICANCE = 0.05;

struct RankTest {
    double u = 0;  // pairs (a, b) with b > a, a tie counting one half: 0 .. n*m
    double p = 1;  // two-sided: how often a split of the pooled runs lies at least as far from the middle
};

// Both sets non-empty. Exact (every split of the pooled runs into sets of these sizes, tied values
// given their mean rank) up to 40 runs in all; beyond that the normal approximation with the tie
// correction and a continuity correction of one half.
RankTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b);

// The median of values already in ascending order (not empty): the middle one, or the mean of the two
// middle ones.
double MedianOfSorted(const std::vector<double>& sorted);

// The smallest two-sided p any test on ranks can give for n runs against m: 2 / C(n+m, n), when the
// two sets do not overlap at all. Above SIGNIFICANCE, no difference however large can be told: 3 runs
// against 3 give 0.1.
double SmallestRankP(int n, int m);
bool EnoughRunsToTell(int n, int m);

// Benjamini–Hochberg: each p multiplied by (how many) / (its rank among them), made monotone, at most
// 1. Calling those at or below SIGNIFICANCE keeps the expected share of false calls among the calls
// at 5 %, and the chance of any call at all when nothing differs at 5 %.
std::vector<double> AdjustedP(const std::vector<double>& p);

// The shift of B against A: the median of the n*m differences b - a (Hodges–Lehmann), and the
// interval between the c-th smallest and c-th largest difference (Moses), with c the largest for which
// the rank test's own distribution gives a confidence of at least 1 - SIGNIFICANCE. The interval is
// the set of shifts the rank test would not reject; too few runs give none.
struct ShiftEstimate {
    double shift = 0;
    std::optional<double> low, high;
    double confidence = 0;  // the interval's exact coverage (e.g. 0.968 for 5 runs against 5)
};
ShiftEstimate HodgesLehmann(const std::vector<double>& a, const std::vector<double>& b);
