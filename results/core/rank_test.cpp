// The rank statistics: mid-ranks, the exact null distribution of the rank sum by counting subsets
// (dynamic programming over doubled ranks, which are whole numbers even with ties), and calls decided
// on those whole numbers.
#include "results/core/rank_test.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>

namespace {

using Sum = std::int64_t;  // a doubled rank sum

// Twice the mid-rank of every value of `pooled`, in its order: ranks 1..N, tied values sharing the
// mean of their ranks (doubled, that mean is a whole number).
std::vector<Sum> DoubledRanks(const std::vector<double>& pooled) {
    std::vector<std::size_t> order(pooled.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t x, std::size_t y) { return pooled[x] < pooled[y]; });
    std::vector<Sum> ranks(pooled.size());
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first;
        while (last + 1 < order.size() && pooled[order[last + 1]] == pooled[order[first]]) ++last;
        const Sum doubledMean = static_cast<Sum>(first + 1 + last + 1);  // (first+1 + last+1) / 2, doubled
        for (std::size_t k = first; k <= last; ++k) ranks[order[k]] = doubledMean;
        first = last + 1;
    }
    return ranks;
}

// A whole number of up to 32 * LIMBS bits: the exact counts where a double's 53 bits are not enough.
template <std::size_t LIMBS>
struct WideCount {
    std::array<std::uint32_t, LIMBS> limb{};

    explicit WideCount(std::uint64_t value = 0) {
        limb[0] = static_cast<std::uint32_t>(value);
        if constexpr (LIMBS > 1) limb[1] = static_cast<std::uint32_t>(value >> 32);
    }
    WideCount& operator+=(const WideCount& other) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < LIMBS; ++i) {
            carry += static_cast<std::uint64_t>(limb[i]) + other.limb[i];
            limb[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        return *this;
    }
    WideCount Times(std::uint32_t factor) const {
        WideCount product;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < LIMBS; ++i) {
            carry += static_cast<std::uint64_t>(limb[i]) * factor;
            product.limb[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        return product;
    }
    friend bool operator<=(const WideCount& x, const WideCount& y) {
        for (std::size_t i = LIMBS; i-- > 0;)
            if (x.limb[i] != y.limb[i]) return x.limb[i] < y.limb[i];
        return true;
    }
};

// C(n, k), built up through Pascal's triangle so that every step stays at or below the result (exact in
// doubles whenever the result is below 2^53).
template <typename Count>
Count Binomial(std::size_t n, std::size_t k) {
    k = std::min(k, n - k);
    std::vector<Count> row(k + 1, Count(0));
    row[0] = Count(1);
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = std::min(i, k); j >= 1; --j) row[j] += row[j - 1];
    return row[k];
}

// How many ways of choosing m of `values` (ascending) give each sum from the smallest possible up to
// `limit`: counts[s - first]. Row k of the table counts the choices of k of the values seen so far;
// it keeps only the sums that can still end at or below `limit` once the remaining m - k values are
// chosen (they add at least the next m - k values), which halves the work for a two-sided p and cuts
// most of it for a small one.
template <typename Count>
struct LowSums {
    Sum first = 0;
    std::vector<Count> counts;
};

template <typename Count>
LowSums<Count> LowSumCounts(const std::vector<Sum>& values, std::size_t m, Sum limit) {
    const std::size_t n = values.size();
    std::vector<Sum> prefix(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + values[i];
    LowSums<Count> result;
    result.first = prefix[m];
    if (limit < prefix[m]) return result;
    // Row k holds the sums from `low[k]` (its k smallest values) up to `high[k]`.
    std::vector<Sum> low(m + 1), high(m + 1);
    std::vector<std::size_t> offset(m + 2, 0);
    for (std::size_t k = 0; k <= m; ++k) {
        low[k] = prefix[k];
        high[k] = std::min(prefix[n] - prefix[n - k], limit - (prefix[m] - prefix[k]));
        offset[k + 1] = offset[k] + static_cast<std::size_t>(std::max<Sum>(0, high[k] - low[k] + 1));
    }
    std::vector<Count> table(offset[m + 1], Count(0));
    std::vector<Sum> from(m + 1, 1), to(m + 1, 0);  // the sums reached so far in each row; none yet
    table[0] = Count(1);                            // no value chosen: the sum 0
    from[0] = to[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Sum value = values[i];
        const std::size_t top = std::min(i + 1, m);
        const std::size_t bottom = m + i + 1 > n ? m + i + 1 - n : 1;  // rows that can still reach m
        for (std::size_t k = top; k >= bottom; --k) {
            if (from[k - 1] > to[k - 1]) continue;
            const Sum cap = limit - (prefix[i + 1 + m - k] - prefix[i + 1]);
            const Sum a = from[k - 1] + value, b = std::min(to[k - 1] + value, cap);
            if (a > b) continue;
            Count* out = table.data() + offset[k] + static_cast<std::size_t>(a - low[k]);
            const Count* in = table.data() + offset[k - 1] + static_cast<std::size_t>(a - value - low[k - 1]);
            const std::size_t width = static_cast<std::size_t>(b - a) + 1;
            for (std::size_t s = 0; s < width; ++s) out[s] += in[s];
            if (from[k] > to[k]) {
                from[k] = a;
                to[k] = b;
            } else {
                from[k] = std::min(from[k], a);
                to[k] = std::max(to[k], b);
            }
        }
    }
    if (high[m] >= low[m])
        result.counts.assign(table.begin() + static_cast<std::ptrdiff_t>(offset[m]), table.end());
    return result;
}

// The pooled runs as the counting sees them: doubled ranks in ascending order, the size of the smaller
// set (the choices counted), that set's doubled rank sum and the mean of that sum over every split.
struct Pooled {
    std::vector<Sum> values;
    std::size_t m = 0;
    Sum observed = 0, centre = 0;
    Sum sumB = 0;  // B's doubled rank sum, for U
};

Pooled Pool(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> values = a;
    values.insert(values.end(), b.begin(), b.end());
    Pooled pooled;
    pooled.values = DoubledRanks(values);
    for (std::size_t i = a.size(); i < values.size(); ++i) pooled.sumB += pooled.values[i];
    // The two sets' doubled rank sums add up to N(N+1), as do their centres, so either set lies as far
    // from its centre as the other: count choices of the smaller one.
    const bool aSmaller = a.size() < b.size();
    pooled.m = aSmaller ? a.size() : b.size();
    pooled.observed =
        aSmaller ? std::accumulate(pooled.values.begin(),
                                   pooled.values.begin() + static_cast<std::ptrdiff_t>(a.size()), Sum{0})
                 : pooled.sumB;
    pooled.centre = static_cast<Sum>(pooled.m * (values.size() + 1));
    std::sort(pooled.values.begin(), pooled.values.end());
    return pooled;
}

// The splits at least as far from the middle as the observed one (all of them when it is the middle
// itself): those at or below centre - distance, and those at or above centre + distance, which are the
// former for the ranks turned round (r -> 2(N+1) - r: the same centre; with ties not the same ranks).
template <typename Count>
Count TailCount(const Pooled& pooled, const Count& splits) {
    const Sum distance =
        pooled.observed > pooled.centre ? pooled.observed - pooled.centre : pooled.centre - pooled.observed;
    if (distance == 0) return splits;
    std::vector<Sum> turned(pooled.values.rbegin(), pooled.values.rend());
    for (Sum& value : turned) value = 2 * static_cast<Sum>(pooled.values.size() + 1) - value;
    Count tail(0);
    for (const std::vector<Sum>& values : {std::cref(pooled.values), std::cref(turned)})
        for (const Count& count : LowSumCounts<Count>(values, pooled.m, pooled.centre - distance).counts)
            tail += count;
    return tail;
}

// Whether tail / splits <= numerator / denominator, in whole numbers of LIMBS 32-bit limbs.
template <std::size_t LIMBS>
bool WideAtMost(const WideCount<LIMBS>& tail, const WideCount<LIMBS>& splits, std::uint32_t numerator,
                std::uint32_t denominator) {
    return tail.Times(denominator) <= splits.Times(numerator);
}

template <std::size_t LIMBS>
bool RecountedAtMost(const Pooled& pooled, std::uint32_t numerator, std::uint32_t denominator) {
    const WideCount<LIMBS> splits = Binomial<WideCount<LIMBS>>(pooled.values.size(), pooled.m);
    return WideAtMost(TailCount(pooled, splits), splits, numerator, denominator);
}

// Whether tail / splits <= numerator / denominator, where the doubles can tell. Below 2^53 the
// counts are whole numbers in them and the answer is exact; beyond, it is sure unless the two sides
// lie within the counts' rounding (a relative error well under 1e-9), and then empty.
std::optional<bool> SureAtMost(double tail, double splits, std::uint32_t numerator,
                               std::uint32_t denominator) {
    constexpr double EXACT_BELOW = 9007199254740992.0;  // 2^53
    if (splits < EXACT_BELOW)
        return WideAtMost(WideCount<4>(static_cast<std::uint64_t>(tail)),
                          WideCount<4>(static_cast<std::uint64_t>(splits)), numerator, denominator);
    const double left = tail * denominator, right = splits * numerator;
    if (std::fabs(left - right) > 1e-9 * std::max(left, right)) return left < right;
    return std::nullopt;
}

// Whether a test's p is at most numerator / denominator, exactly: where the doubles cannot tell, the
// splits are counted again in whole numbers wide enough for them.
bool PAtMost(const RankTest& test, const RunSamples& samples, std::uint32_t numerator,
             std::uint32_t denominator) {
    if (const std::optional<bool> sure = SureAtMost(test.tail, test.splits, numerator, denominator))
        return *sure;
    const Pooled pooled = Pool(samples.first, samples.second);
    const double n = static_cast<double>(pooled.values.size()), m = static_cast<double>(pooled.m);
    const double bits =
        (std::lgamma(n + 1) - std::lgamma(m + 1) - std::lgamma(n - m + 1)) / std::log(2.0) + 40;
    if (bits <= 256) return RecountedAtMost<8>(pooled, numerator, denominator);
    if (bits <= 512) return RecountedAtMost<16>(pooled, numerator, denominator);
    if (bits <= 1024) return RecountedAtMost<32>(pooled, numerator, denominator);
    return RecountedAtMost<64>(pooled, numerator, denominator);
}

}  // namespace

RankTest MannWhitney(const std::vector<double>& a, const std::vector<double>& b) {
    const Pooled pooled = Pool(a, b);
    const Sum m = static_cast<Sum>(b.size());
    RankTest test;
    test.u = static_cast<double>(pooled.sumB - m * (m + 1)) / 2;
    test.splits = Binomial<double>(pooled.values.size(), pooled.m);
    test.tail = TailCount(pooled, test.splits);
    test.p = std::min(1.0, test.tail / test.splits);
    return test;
}

double SmallestRankP(int n, int m) {
    const double splits = Binomial<double>(static_cast<std::size_t>(n + m), static_cast<std::size_t>(n));
    return std::min(1.0, (n == m ? 2 : 1) / splits);
}

bool EnoughRunsToTell(int n, int m) {
    if (n < 1 || m < 1) return false;
    // SmallestRankP <= 1 / SIGNIFICANCE_ONE_IN in whole numbers: C(n+m, n) at least 20, or 40 for equal
    // sets. C(n+m, i) for i = 1, 2, ... is a whole number at every step, and the loop stops before it
    // can grow large.
    const std::uint64_t needed = (n == m ? 2 : 1) * SIGNIFICANCE_ONE_IN;
    std::uint64_t choose = 1;
    for (int i = 1; i <= std::min(n, m); ++i) {
        choose = choose * static_cast<std::uint64_t>(n + m - i + 1) / static_cast<std::uint64_t>(i);
        if (choose >= needed) return true;
    }
    return false;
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

std::vector<FamilyVerdict> JudgeFamily(const std::vector<RunSamples>& family) {
    const std::size_t count = family.size();
    std::vector<FamilyVerdict> verdicts(count);
    std::vector<double> p(count);
    for (std::size_t i = 0; i < count; ++i) {
        verdicts[i].test = MannWhitney(family[i].first, family[i].second);
        p[i] = verdicts[i].test.p;
    }
    // The step-up: the largest j for which at least j members have p <= SIGNIFICANCE * j / count; the
    // members at or below that line are called.
    const auto denominator = static_cast<std::uint32_t>(SIGNIFICANCE_ONE_IN * count);
    auto atMost = [&](std::size_t i, std::size_t j) {
        return PAtMost(verdicts[i].test, family[i], static_cast<std::uint32_t>(j), denominator);
    };
    std::size_t line = 0;
    for (std::size_t j = count; j >= 1 && line == 0; --j) {
        std::size_t below = 0;
        for (std::size_t i = 0; i < count; ++i) below += atMost(i, j) ? 1 : 0;
        if (below >= j) line = j;
    }
    const std::vector<double> adjusted = AdjustedP(p);
    for (std::size_t i = 0; i < count; ++i) {
        verdicts[i].different = line > 0 && atMost(i, line);
        // The adjusted p in doubles can stray across the line by a rounding (0.05 * 48 / 48 gives
        // 0.05000000000000001); the call is exact, so the figure is kept on its side of the line.
        verdicts[i].pAdjusted = verdicts[i].different
                                    ? std::min(adjusted[i], SIGNIFICANCE)
                                    : std::max(adjusted[i], std::nextafter(SIGNIFICANCE, 1.0));
    }
    return verdicts;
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

    // c: the number of differences cut from each end: the largest c with P(U < c) <= 5 % / 2 in the
    // distribution of U without ties, whose lower half is that of the doubled rank sum of the smaller
    // set over the doubled ranks 2, 4, ..., 2N up to its centre.
    const std::size_t n = a.size() + b.size(), m = std::min(a.size(), b.size());
    std::vector<Sum> ranks(n);
    for (std::size_t i = 0; i < n; ++i) ranks[i] = 2 * static_cast<Sum>(i + 1);
    const LowSums<double> sums = LowSumCounts<double>(ranks, m, static_cast<Sum>(m * (n + 1)));
    const double splits = Binomial<double>(n, m);
    double below = 0;  // the splits with U <= c - 1
    std::size_t c = 0;
    while (c < k / 2) {
        // U = c is the doubled sum first + 2c (the smallest sum has U = 0; odd sums never occur).
        const std::size_t at = 2 * c;
        const double widened = below + (at < sums.counts.size() ? sums.counts[at] : 0);
        // A tail within rounding of 2.5 % beyond 2^53 splits counts as reaching it: only the
        // interval's width can hang on it, never a call.
        if (!SureAtMost(widened, splits, 1, 2 * SIGNIFICANCE_ONE_IN).value_or(true)) break;
        below = widened;
        ++c;
    }
    if (c == 0) return estimate;  // even the whole range of differences is not 95 % sure
    estimate.low = differences[c - 1];
    estimate.high = differences[k - c];
    estimate.confidence = 1 - 2 * below / splits;
    return estimate;
}
