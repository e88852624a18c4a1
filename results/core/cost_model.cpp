// The cost model of a traced run: Theil-Sen lines through each ramp's frames, with Sen's interval,
// and each cell's counts, scatter, shares and bounding side.
#include "results/core/cost_model.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "results/core/rank_test.h"

namespace {

constexpr double LEVEL = 0.05;         // two-sided, as compare's tests
constexpr int EXACT_SEN_POINTS = 150;  // beyond, Kendall's count is normal to well within 0.001
constexpr double Z975 = 1.959963984540054;

// erfc keeps its precision in the lower tail, where 1 + erf would cancel to few digits; small
// ranks give a negative z.
double NormalCdf(double z) {
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

// P(K <= k) for k = 0 .. N', K the number of discordant pairs among the N' pairs of distinct x when the
// residuals fall in a random order, the points taken in order of x in groups of tied x of these sizes.
// A group of t after m points adds the pairs (earlier, later) whose earlier residual lies above the
// later: Mann-Whitney's U of t against m, each of the C(m + t, t) interleavings as likely, u of them
// as many as the partitions of u into at most t parts of at most m. A group of one adds 0 .. m, each
// as likely. Without ties, K counts the inversions of a random order of n.
std::vector<double> DiscordantCdf(const std::vector<int>& groups) {
    std::vector<double> p{1.0};
    std::size_t m = 0;  // points before the group
    for (int group : groups) {
        const auto t = static_cast<std::size_t>(group);
        if (m == 0) {
            m = t;
            continue;
        }
        std::vector<double> next(p.size() + m * t, 0.0);
        if (t == 1) {
            double window = 0;  // the sum of p[s - m .. s]
            for (std::size_t s = 0; s < next.size(); ++s) {
                if (s < p.size()) window += p[s];
                if (s > m && s - m - 1 < p.size()) window -= p[s - m - 1];
                next[s] = window / static_cast<double>(m + 1);
            }
        } else {
            // parts[j][u]: partitions of u into j parts of at most the part size reached.
            std::vector<std::vector<double>> parts(t + 1, std::vector<double>(m * t + 1, 0.0));
            parts[0][0] = 1;
            for (std::size_t v = 1; v <= m; ++v)
                for (std::size_t j = 1; j <= t; ++j)
                    for (std::size_t u = v; u <= m * t; ++u) parts[j][u] += parts[j - 1][u - v];
            std::vector<double> u(m * t + 1, 0.0);
            double interleavings = 0;
            for (std::size_t k = 0; k <= m * t; ++k) {
                for (std::size_t j = 0; j <= t; ++j) u[k] += parts[j][k];
                interleavings += u[k];
            }
            for (std::size_t a = 0; a < p.size(); ++a)
                for (std::size_t k = 0; k <= m * t; ++k) next[a + k] += p[a] * u[k] / interleavings;
        }
        p = std::move(next);
        m += t;
    }
    for (std::size_t k = 1; k < p.size(); ++k) p[k] += p[k - 1];
    return p;
}

// The pairs of distinct x, and the standard deviation of K (Kendall's, less the share of the ties in x).
std::int64_t DistinctPairs(const std::vector<int>& groups) {
    std::int64_t n = 0, tied = 0;
    for (int t : groups) n += t, tied += static_cast<std::int64_t>(t) * (t - 1) / 2;
    return n * (n - 1) / 2 - tied;
}

double DiscordantSd(const std::vector<int>& groups) {
    double n = 0, ties = 0;
    for (int t : groups) {
        n += t;
        ties += static_cast<double>(t) * (t - 1) * (2.0 * t + 5);
    }
    return std::sqrt((n * (n - 1) * (2 * n + 5) - ties) / 72);
}

int PointsOf(const std::vector<int>& groups) {
    int n = 0;
    for (int t : groups) n += t;
    return n;
}

// The largest a with 2 P(K <= a - 1) <= LEVEL; 0 when even a = 1 does not reach it, that is when the
// one order of the residuals with no discordant pair, of probability t1! t2! ... / n!, is above 2.5 %.
std::int64_t SenRank(const std::vector<int>& groups) {
    const std::int64_t pairs = DistinctPairs(groups);
    if (PointsOf(groups) <= EXACT_SEN_POINTS) {
        const std::vector<double> cdf = DiscordantCdf(groups);
        std::int64_t a = 0;
        while (a < pairs && 2 * cdf[static_cast<std::size_t>(a)] <= LEVEL) ++a;
        return a;
    }
    const double a = std::floor(static_cast<double>(pairs) / 2.0 + 0.5 - Z975 * DiscordantSd(groups));
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(a));
}

// Takes a copy because it sorts; callers make sure that there is at least one value.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return MedianOfSorted(values);
}

}  // namespace

double SenCoverage(const std::vector<int>& groups, std::int64_t a) {
    if (PointsOf(groups) <= EXACT_SEN_POINTS)
        return 1 - 2 * DiscordantCdf(groups)[static_cast<std::size_t>(a - 1)];
    const double pairs = static_cast<double>(DistinctPairs(groups));
    return 1 - 2 * NormalCdf((static_cast<double>(a) - 0.5 - pairs / 2) / DiscordantSd(groups));
}

std::optional<LineFit> TheilSen(const std::vector<double>& xAll, const std::vector<double>& yAll) {
    std::vector<double> x = xAll, y = yAll;
    if (x.size() > THEIL_SEN_MOST_POINTS) {
        const std::size_t step = (x.size() + THEIL_SEN_MOST_POINTS - 1) / THEIL_SEN_MOST_POINTS;
        x.clear();
        y.clear();
        for (std::size_t i = 0; i < xAll.size(); i += step) {
            x.push_back(xAll[i]);
            y.push_back(yAll[i]);
        }
    }
    const std::size_t n = x.size();
    std::vector<double> slopes;
    slopes.reserve(n * (n - 1) / 2);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (x[j] != x[i]) slopes.push_back((y[j] - y[i]) / (x[j] - x[i]));
    if (slopes.empty()) return std::nullopt;
    LineFit fit;
    std::sort(slopes.begin(), slopes.end());
    fit.slope = MedianOfSorted(slopes);
    std::vector<double> intercepts(n);
    for (std::size_t i = 0; i < n; ++i) intercepts[i] = y[i] - fit.slope * x[i];
    fit.intercept = Median(intercepts);

    std::vector<double> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> groups;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || sorted[i] != sorted[i - 1]) groups.push_back(0);
        ++groups.back();
    }
    const std::int64_t a = SenRank(groups);
    const auto pairs = static_cast<std::int64_t>(slopes.size());
    if (a >= 1 && 2 * a <= pairs + 1) {
        fit.low = slopes[static_cast<std::size_t>(a - 1)];
        fit.high = slopes[static_cast<std::size_t>(pairs - a)];
        fit.confidence = SenCoverage(groups, a);
    }
    return fit;
}

std::optional<double> GeometricMean(const std::vector<double>& values) {
    double logs = 0;
    int count = 0;
    for (double value : values) {
        // Written as a negation so that NaN is skipped too.
        if (!(value > 0)) continue;
        logs += std::log(value);
        ++count;
    }
    if (count == 0) return std::nullopt;
    return std::exp(logs / count);
}

Bound BoundOf(std::optional<double> deviceShare, double presentShare) {
    return deviceShare.value_or(presentShare) > 0.5 ? Bound::Device : Bound::Processor;
}

const char* BoundName(Bound bound) {
    return bound == Bound::Device ? "device" : "processor";
}

namespace {

// Points into the vector given to ModelRun, which must outlive it.
struct RampFrame {
    const TracedFrame* frame;
    double periodNs;
};

CellModel ModelCell(const std::vector<RampFrame>& ramp, std::int32_t report50, std::int32_t report30) {
    CellModel model;
    model.frames = static_cast<int>(ramp.size());
    model.report50 = report50;
    model.report30 = report30;
    std::vector<double> x, y;
    for (const RampFrame& f : ramp) {
        x.push_back(f.frame->sprites);
        y.push_back(f.periodNs / 1e6);
        model.points.emplace_back(f.frame->sprites, f.periodNs / 1e6);
    }
    if (const std::optional<LineFit> fit = TheilSen(x, y)) {
        model.fixedMs = fit->intercept;
        model.perSpriteNs = fit->slope * 1e6;
        if (fit->low) {
            model.perSpriteLowNs = *fit->low * 1e6;
            model.perSpriteHighNs = *fit->high * 1e6;
            model.confidence = fit->confidence;
        }
        if (fit->slope > 0) {
            model.spritesPerSecond = 1e9 / *model.perSpriteNs;
            model.countAt20ms = std::max(0.0, (20.0 - fit->intercept) / fit->slope);
            model.countAt33ms = std::max(0.0, (100.0 / 3 - fit->intercept) / fit->slope);
        }
        std::vector<double> absolute, relative;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double line = fit->intercept + fit->slope * x[i];
            absolute.push_back(std::fabs(y[i] - line));
            if (line > 0) relative.push_back(std::fabs(y[i] - line) / line);
        }
        model.scatterMs = Median(absolute);
        model.scatter = relative.empty() ? 0 : Median(relative);
    }

    const double most = *std::max_element(x.begin(), x.end());
    std::vector<double> submit, present, device;
    for (const RampFrame& f : ramp) {
        if (f.frame->sprites < most / 2) continue;
        const TracedFrame& t = *f.frame;
        submit.push_back(static_cast<double>(t.submittedNs - t.startedNs) / f.periodNs);
        present.push_back(static_cast<double>(t.presentReturnedNs - t.presentCalledNs) / f.periodNs);
        if (t.deviceNs) device.push_back(static_cast<double>(*t.deviceNs) / f.periodNs);
    }
    model.submitShare = Median(submit);
    model.presentShare = Median(present);
    if (!device.empty()) model.deviceShare = Median(device);
    model.boundFromPresent = !model.deviceShare;
    model.bound = BoundOf(model.deviceShare, model.presentShare);
    return model;
}

}  // namespace

RunModel ModelRun(const std::vector<TracedFrame>& frames, const ReportTables& tables) {
    RunModel run;
    // Ramp frames by (sequence, cell), each with its period up to the next frame of its sequence.
    std::map<std::pair<int, int>, std::vector<RampFrame>> ramps;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        const TracedFrame& f = frames[i];
        const TracedFrame& next = frames[i + 1];
        // Drops odd stages, the last frame of a sequence and periods that are not positive, which
        // the shares divide by.
        if (f.stage % 2 != 0 || next.sequence != f.sequence || next.startedNs <= f.startedNs) continue;
        // Both keys become array indexes below, so sequence and stage must keep the ranges
        // ParseFramesFile enforces. Sequence 2, stage 14 is filed under {1, 7}.
        ramps[{f.sequence - 1, f.stage / 2}].push_back(
            {&f, static_cast<double>(next.startedNs - f.startedNs)});
    }
    for (auto& [key, ramp] : ramps) {
        if (ramp.size() < 3) continue;
        const auto [s, cell] = key;
        const SequenceTables& counts = tables.sequences[static_cast<std::size_t>(s)];
        run.sequences[static_cast<std::size_t>(s)].cells[static_cast<std::size_t>(cell)] = ModelCell(
            ramp, counts.fps50[static_cast<std::size_t>(cell)], counts.fps30[static_cast<std::size_t>(cell)]);
    }
    for (SequenceModel& sequence : run.sequences) {
        std::vector<double> rates;
        for (const auto& cell : sequence.cells)
            if (cell && cell->spritesPerSecond) rates.push_back(*cell->spritesPerSecond);
        sequence.spritesPerSecond = GeometricMean(rates);
        sequence.headlineCells = static_cast<int>(rates.size());
    }
    return run;
}
