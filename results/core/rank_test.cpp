// The rank statistics: mid-ranks, the exact null distribution of the rank sum by counting subsets
// (dynamic programming over doubled ranks, which are whole numbers even with ties), and the normal
// approximation beyond 40 runs.
#include "results/core/rank_test.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr std::size_t EXACT_LIMIT = 40;  // runs in all; C(40, 20) is still exact in a double

// Twice the mid-rank of every value of `pooled`, in its order: ranks 1..N, tied values sharing the
// mean of their ranks (doubled, that mean is a whole number).
std::vector<long> DoubledRanks(const std::vector<double>& pooled) {
    std::vector<std::size_t> order(pooled.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t x, std::size_t y) { return pooled[x] < pooled[y]; });
    std::vector<long> ranks(pooled.size());
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first;
        while (last + 1 < order.size() && pooled[order[last + 1]] == pooled[order[first]]) ++last;
        const long doubledMean = static_cast<long>(first + 1 + last + 1);  // (first+1 + last+1) / 2, doubled
        for (std::size_t k = first; k <= last; ++k) ranks[order[k]] = doubledMean;
        first = last + 1;
    }
    return ranks;
}

// How many ways of choosing m of the values sum to s, for every s (index = the doubled rank sum).
std::vector<double> SubsetSumCounts(const std::vector<long>& values, std::size_t m) {
    const long total = std::accumulate(values.begin(), values.end(), 0L);
    // ways[k][s]: subsets of k of the values seen so far with sum s.
    std::vector<std::vector<double>> ways(m + 1,
                                          std::vector<double>(static_cast<std::size_t>(total) + 1, 0.0));
    ways[0][0] = 1;
    std::size_t seen = 0;
    for (long value : values) {
        ++seen;
        for (std::size_t k = std::min(seen, m); k >= 1; --k)
            for (long s = total; s >= value; --s)
                ways[k][static_cast<std::size_t>(s)] += ways[k - 1][static_cast<std::size_t>(s - value)];
    }
    return ways[m];
}

double NormalTail(double z) {
    return 0.5 * std::erfc(z / std::sqrt(2.0));
}

// The U distribution of n against m without ties: count[u] for u = 0..n*m.
std::vector<double> UCounts(std::size_t n, std::size_t m) {
    std::vector<long> ranks(n + m);
    for (std::size_t i = 0; i < ranks.size(); ++i) ranks[i] = 2 * static_cast<long>(i + 1);
    const std::vector<double> sums = SubsetSumCounts(ranks, m);
    // The smallest doubled sum of m ranks is m(m+1); U = (doubled sum - m(m+1)) / 2.
    std::vector<double> counts(n * m + 1, 0.0);
    for (std::size_t u = 0; u <= n * m; ++u) counts[u] = sums[m * (m + 1) + 2 * u];
    return counts;
}

double Choose(int n, int k) {
    double result = 1;
    for (int i = 1; i <= k; ++i) result = result * (n - k + i) / i;
    return result;
}

}  // namespace

RankTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> pooled = a;
    pooled.insert(pooled.end(), b.begin(), b.end());
    const std::vector<long> ranks = DoubledRanks(pooled);
    const std::size_t n = a.size(), m = b.size(), total = n + m;
    long observed = 0;  // b's doubled rank sum
    for (std::size_t i = n; i < total; ++i) observed += ranks[i];
    RankTest test;
    test.u = (static_cast<double>(observed) - static_cast<double>(m * (m + 1))) / 2;
    const long centre = static_cast<long>(m * (total + 1));  // the doubled sum's mean
    const long distance = std::labs(observed - centre);
    if (total <= EXACT_LIMIT) {
        const std::vector<double> counts = SubsetSumCounts(ranks, m);
        double atLeastAsFar = 0, all = 0;
        for (std::size_t s = 0; s < counts.size(); ++s) {
            all += counts[s];
            if (std::labs(static_cast<long>(s) - centre) >= distance) atLeastAsFar += counts[s];
        }
        test.p = std::min(1.0, atLeastAsFar / all);
        return test;
    }
    // Normal approximation: U has mean nm/2; ties shrink its variance by sum(t^3 - t) / (N(N - 1)).
    double tieTerm = 0;
    std::vector<long> sorted = ranks;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t first = 0; first < sorted.size();) {
        std::size_t last = first;
        while (last + 1 < sorted.size() && sorted[last + 1] == sorted[first]) ++last;
        const double t = static_cast<double>(last - first + 1);
        tieTerm += t * t * t - t;
        first = last + 1;
    }
    const double nm = static_cast<double>(n * m), N = static_cast<double>(total);
    const double variance = nm / 12 * ((N + 1) - tieTerm / (N * (N - 1)));
    if (variance <= 0) return test;  // every run the same count: nothing to tell apart
    const double z = std::max(0.0, std::fabs(test.u - nm / 2) - 0.5) / std::sqrt(variance);
    test.p = std::min(1.0, 2 * NormalTail(z));
    return test;
}

double SmallestRankP(int n, int m) {
    return std::min(1.0, 2 / Choose(n + m, n));
}

bool EnoughRunsToTell(int n, int m) {
    return n >= 1 && m >= 1 && SmallestRankP(n, m) <= SIGNIFICANCE;
}

std::vector<double> AdjustedP(const std::vector<double>& p) {
    const std::size_t count = p.size();
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return p[x] < p[y]; });
    std::vector<double> adjusted(count);
    double smallestAbove = 1;
    for (std::size_t rank = count; rank >= 1; --rank) {
        const std::size_t i = order[rank - 1];
        smallestAbove =
            std::min(smallestAbove, p[i] * static_cast<double>(count) / static_cast<double>(rank));
        adjusted[i] = smallestAbove;
    }
    return adjusted;
}

double MedianOfSorted(const std::vector<double>& sorted) {
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

ShiftEstimate HodgesLehmann(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> differences;
    differences.reserve(a.size() * b.size());
    for (double x : a)
        for (double y : b) differences.push_back(y - x);
    std::sort(differences.begin(), differences.end());
    const std::size_t k = differences.size();
    ShiftEstimate estimate;
    estimate.shift = MedianOfSorted(differences);

    // c: the number of differences cut from each end. Exact: the largest c with P(U < c) <= 5 % / 2.
    const std::size_t n = a.size(), m = b.size();
    double tail = 0;  // P(U <= c - 1)
    std::size_t c = 0;
    if (n + m <= EXACT_LIMIT) {
        const std::vector<double> counts = UCounts(n, m);
        const double all = std::accumulate(counts.begin(), counts.end(), 0.0);
        while (c < k / 2 && tail + counts[c] / all <= SIGNIFICANCE / 2) tail += counts[c++] / all;
    } else {
        const double nm = static_cast<double>(n * m),
                     sd = std::sqrt(nm * static_cast<double>(n + m + 1) / 12);
        const double z = 1.959963984540054;  // the normal 97.5 % point
        c = static_cast<std::size_t>(std::max(0.0, std::floor(nm / 2 - z * sd)));
        tail = 1 - NormalTail((static_cast<double>(c) - 0.5 - nm / 2) / sd);
    }
    if (c == 0) return estimate;  // even the whole range of differences is not 95 % sure
    estimate.low = differences[c - 1];
    estimate.high = differences[k - c];
    estimate.confidence = 1 - 2 * tail;
    return estimate;
}
