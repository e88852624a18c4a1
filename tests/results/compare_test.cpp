// compare's arithmetic against hand calculations: medians, spreads, ratios, names of inputs, the
// sequence's level ratio, and the verdicts on runs built so that the answer is known.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "results/core/compare.h"
#include "results/core/compare_json.h"
#include "results/core/compare_text.h"
#include "results/core/html_page.h"
#include "results/core/input_error.h"
#include "results/core/run_record.h"
#include "tests/results/sample_record.h"
#include "tests/support/test_files.h"

namespace {

TEST(CompareArithmetic, SummariseCellTakesMedianRangeAndSpreadOfReachedRunsOnly) {
    struct Case {
        std::vector<std::int32_t> counts;
        int reached;
        double median;
        std::int32_t min, max;
        double spread;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, 0, 0},
        {{0, 0, 0}, 0, 0, 0, 0, 0},
        {{8100}, 1, 8100, 8100, 8100, 0},
        // Mean 200, deviations 100, -100, 0: standard deviation sqrt(20000 / 2) = 100.
        {{300, 100, 200}, 3, 200, 100, 300, 0.5},
        // Mean 150, deviations +-50: sqrt(5000 / 1) / 150.
        {{100, 200}, 2, 150, 100, 200, std::sqrt(5000.0) / 150},
        {{100, 201}, 2, 150.5, 100, 201, std::sqrt(2 * 50.5 * 50.5) / 150.5},
        {{0, 400, 200}, 2, 300, 200, 400, std::sqrt(20000.0) / 300},  // the zero is a cell not reached
        // Mean 450, deviations 50, -350, 450, -150: squares summing to 350000.
        {{500, 100, 900, 300}, 4, 400, 100, 900, std::sqrt(350000.0 / 3) / 450},
    };
    for (const Case& c : cases) {
        const CellStats stats = SummariseCell(c.counts);
        EXPECT_EQ(stats.reached, c.reached) << ::testing::PrintToString(c.counts);
        EXPECT_DOUBLE_EQ(stats.median, c.median) << ::testing::PrintToString(c.counts);
        EXPECT_EQ(stats.min, c.min) << ::testing::PrintToString(c.counts);
        EXPECT_EQ(stats.max, c.max) << ::testing::PrintToString(c.counts);
        EXPECT_NEAR(stats.spread, c.spread, 1e-12) << ::testing::PrintToString(c.counts);
    }
}

TEST(CompareArithmetic, RatiosOfMedians) {
    const CellStats a{3, 200, 100, 300, 0}, b{1, 100, 100, 100, 0}, c{1, 400, 400, 400, 0}, zero{};
    EXPECT_DOUBLE_EQ(*Ratio(a, b), 0.5);
    EXPECT_DOUBLE_EQ(*Ratio(a, c), 2.0);
    EXPECT_FALSE(Ratio(a, zero));
    EXPECT_FALSE(Ratio(zero, a));
}

TEST(CompareArithmetic, EveryInputHasItsOwnName) {
    const std::pair<std::size_t, const char*> cases[] = {{0, "A"},   {1, "B"},    {25, "Z"},
                                                         {26, "AA"}, {27, "AB"},  {51, "AZ"},
                                                         {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [input, name] : cases) EXPECT_EQ(InputName(input), name) << input;
}

CompareInput Input(const std::string& label, std::vector<ReportTables> runs) {
    CompareInput input;
    input.label = label;
    input.runs = std::move(runs);
    return input;
}

// The line of a cell in one sequence's table of the text.
std::string Line(const std::string& text, const std::string& cell, int sequence = 1) {
    const std::size_t start = text.find(sequence == 1 ? "\nSequence 1:" : "\nSequence 2:");
    std::istringstream lines(text.substr(start == std::string::npos ? text.size() : start));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(cell + " ", 0) == 0) return line;
    return {};
}

TEST(CompareArithmetic, SequenceRatioOverTheCellsEveryRunReached) {
    // A: two runs; B: one. Only 16->32 Masked 30 fps and 16->64 Masked 50 fps are reached by every run.
    ReportTables a1, a2, b1;
    a1.sequences[0].fps30[0] = 1000;
    a2.sequences[0].fps30[0] = 3000;
    b1.sequences[0].fps30[0] = 4000;
    a1.sequences[0].fps50[5] = 800;
    a2.sequences[0].fps50[5] = 800;
    b1.sequences[0].fps50[5] = 200;
    a1.sequences[0].fps30[23] = 100;
    a2.sequences[0].fps30[23] = 300;  // B not: left out
    b1.sequences[0].fps30[22] = 700;  // A not: left out
    a1.sequences[1].fps50[4] = 900;   // one of A's two runs
    const Comparison comparison = Compare({Input("A", {a1, a2}), Input("B", {b1})});
    // Levels are geometric means over the two cells: b1 against a1 is sqrt(4 * 0.25) = 1, against a2
    // sqrt(4/3 * 0.25) = sqrt(1/3); the median of the two pairs' log ratios gives (1/3)^(1/4).
    const SequenceVerdict& one = comparison.summary[0][1];
    EXPECT_EQ(one.cells, 2);
    ASSERT_TRUE(one.ratio);
    EXPECT_NEAR(*one.ratio, std::pow(1.0 / 3, 0.25), 1e-12);
    EXPECT_FALSE(one.low);  // 2 runs against 1: no interval
    EXPECT_FALSE(one.different);
    EXPECT_FALSE(one.enoughRuns);
    EXPECT_EQ(comparison.summary[1][1].cells, 0);
    EXPECT_FALSE(comparison.summary[1][1].ratio);
    EXPECT_DOUBLE_EQ(comparison.cells[0][1][0][0].median, 2000);
    EXPECT_DOUBLE_EQ(*comparison.verdicts[0][1][0][1].ratio, 2);
    EXPECT_FALSE(comparison.verdicts[0][1][0][1].different);  // too few runs: no verdict

    const std::string text = CompareText(comparison);
    for (const char* bad : {"inf", "nan", "INF", "NAN"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
    // Each input's parts in columns as wide as their widest entry or header, numbers right-aligned, three
    // spaces between inputs, two before a ratio: sequence 1's A has medians of up to 4 digits and ranges
    // of up to 12 characters, B medians of 4 and ratios of 4; in sequence 2, A's widest median is "900",
    // beside "(1/2)", and B's only entries are "0" and "-", narrower than "B" and "B/A".
    const std::string names(27, ' ');
    const struct {
        const char* cell;
        int sequence;
        std::string line;
    } lines[] = {
        {"", 1, names + "   A" + std::string(13, ' ') + "   " + "   B" + "  " + " B/A"},
        {"16->32 Masked 30 fps", 1, "16->32 Masked 30 fps       2000 [1000..3000]   4000  2.00 ?"},
        {"16->64 Masked 50 fps", 1,
         "16->64 Masked 50 fps        800" + std::string(13, ' ') + "    200  0.25 ?"},
        {"collision 16->256 30 fps", 1, "collision 16->256 30 fps    200 [100..300]        0     -"},
        {"collision 16->128 30 fps", 1,
         "collision 16->128 30 fps      0" + std::string(13, ' ') + "    700     -"},
        {"16->32 Masked 50 fps", 1,
         "16->32 Masked 50 fps          0" + std::string(13, ' ') + "      0     -"},
        {"", 2, names + "  A" + std::string(6, ' ') + "   " + "B" + "  " + "B/A"},
        {"16->32 Add/Sub* 50 fps", 2, "16->32 Add/Sub* 50 fps     900 (1/2)   0    -"},
    };
    for (const auto& l : lines) {
        if (*l.cell) {
            EXPECT_EQ(Line(text, l.cell, l.sequence), l.line) << text;
            continue;
        }
        const std::size_t title = text.find(l.sequence == 1 ? "\nSequence 1:" : "\nSequence 2:");
        const std::size_t header = text.find('\n', title + 1) + 1;
        EXPECT_EQ(text.substr(header, text.find('\n', header) - header), l.line) << text;
    }
    EXPECT_NE(
        text.find("B/A 0.76 over the 2 cells every run reached (2 and 1 runs): too few runs to tell any "
                  "difference from noise here"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("B/A none: no cell was reached by every run of both (2 and 1 runs)."),
              std::string::npos)
        << text;
}

// Runs whose every cell of sequence 1 is `scale` times a base count (sequence 2: the base count), each
// run `step` of the base above the one before.
std::vector<ReportTables> Runs(int count, double scale, double step = 0.02) {
    std::vector<ReportTables> runs(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r)
        for (std::size_t s = 0; s < 2; ++s)
            for (std::size_t c = 0; c < CELL_COUNT; ++c) {
                const double base = 1000.0 * static_cast<double>(c + 1) * (1 + step * r);
                runs[static_cast<std::size_t>(r)].sequences[s].fps50[c] =
                    static_cast<std::int32_t>(base * (s ? 1 : scale));
                runs[static_cast<std::size_t>(r)].sequences[s].fps30[c] =
                    static_cast<std::int32_t>(2 * base * (s ? 1 : scale));
            }
    return runs;
}

TEST(CompareVerdict, FiveRunsASideTellASeparatedCellAndNotAnIdenticalOne) {
    // Sequence 1: B is 0.7 times A in every cell, far beyond A's 8 % range: every split but the two
    // extremes lies closer to the middle, p = 2/252 in all 48 cells, and adjusted for 48 equal p-values
    // it stays 2/252. Sequence 2: the same counts in both, in another order: p = 1, nothing called.
    std::vector<ReportTables> b = Runs(5, 0.7);
    std::rotate(b.begin(), b.begin() + 2, b.end());
    const Comparison comparison = Compare({Input("A", Runs(5, 1.0)), Input("B", b)});
    for (std::size_t t = 0; t < 2; ++t) {
        for (std::size_t c = 0; c < CELL_COUNT; ++c) {
            const CellVerdict& changed = comparison.verdicts[0][t][c][1];
            EXPECT_NEAR(*changed.p, 2.0 / 252, 1e-12);
            EXPECT_NEAR(*changed.pAdjusted, 2.0 / 252, 1e-12);
            EXPECT_EQ(changed.different, true);
            const CellVerdict& same = comparison.verdicts[1][t][c][1];
            EXPECT_DOUBLE_EQ(*same.p, 1);
            EXPECT_EQ(same.different, false);
        }
    }
    const SequenceVerdict& changed = comparison.summary[0][1];
    EXPECT_EQ(changed.cells, 48);
    EXPECT_NEAR(*changed.ratio, 0.7, 0.002);  // counts are whole numbers: 0.7 to within the rounding
    EXPECT_LT(*changed.low, 0.7);
    EXPECT_GT(*changed.high, 0.7);
    EXPECT_LT(*changed.high, 1);
    EXPECT_NEAR(changed.confidence, 1 - 8.0 / 252, 1e-12);
    EXPECT_EQ(changed.different, true);
    EXPECT_EQ(changed.testedCells, 48);
    EXPECT_EQ(changed.differentCells, 48);
    const SequenceVerdict& same = comparison.summary[1][1];
    EXPECT_DOUBLE_EQ(*same.ratio, 1);
    EXPECT_LT(*same.low, 1);
    EXPECT_GT(*same.high, 1);
    EXPECT_EQ(same.different, false);
    EXPECT_EQ(same.differentCells, 0);

    const std::string text = CompareText(comparison);
    EXPECT_NE(Line(text, "16->32 Masked 50 fps").find("0.70 * p=0.0079"), std::string::npos) << text;
    EXPECT_NE(Line(text, "16->32 Masked 50 fps", 2).find("1.00 ~ p=1"), std::string::npos) << text;
    EXPECT_NE(text.find("96.8 % interval"), std::string::npos) << text;
    EXPECT_NE(
        text.find("(5 runs a side): different from A (p = 0.0079 for the runs' levels). Cells: 48 of 48 "
                  "different beyond the noise."),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("(5 runs a side): no difference told from the noise (p = 1 for the runs' levels). "
                        "Cells: 0 of 48 different"),
              std::string::npos)
        << text;
    // A's spread: the runs are 1.00 .. 1.08 times the base: standard deviation 0.02 * sqrt(2.5) over the
    // mean 1.04, 3.04 %.
    EXPECT_NE(
        text.find("A: run-to-run spread of a cell (coefficient of variation over 5 runs): median 3.0 %"),
        std::string::npos)
        << text;
    // Every cell moves with the run, so the runs' levels spread exactly as a cell does.
    ASSERT_TRUE(comparison.spread[0][0].level);
    EXPECT_NEAR(*comparison.spread[0][0].level, 0.02 * std::sqrt(2.5) / 1.04, 1e-3);

    const nlohmann::json json = ComparisonJson(comparison);
    EXPECT_EQ(json["format"], "spritebench-comparison");
    EXPECT_EQ(json["version"], 2);
    const nlohmann::json& cell = json["sequences"][0]["cells"][0];
    EXPECT_EQ(cell["cell"], "16->32 Masked");
    EXPECT_EQ(cell["fps"], 50);
    EXPECT_EQ(cell["inputs"][1]["input"], "B");
    EXPECT_EQ(cell["inputs"][1]["different"], true);
    EXPECT_NEAR(cell["inputs"][1]["ratio"].get<double>(), 0.7, 0.002);
    EXPECT_NEAR(cell["inputs"][1]["p"].get<double>(), 2.0 / 252, 1e-12);
    EXPECT_FALSE(cell["inputs"][0].contains("different"));  // the first input is the reference
    EXPECT_EQ(json["sequences"][0]["against"][0]["different"], true);
    EXPECT_NEAR(json["sequences"][0]["against"][0]["p"].get<double>(), 2.0 / 252, 1e-12);
    EXPECT_EQ(json["sequences"][1]["against"][0]["different"], false);
    // Cell by cell in the report's order, each at 50 fps and then at 30 fps.
    EXPECT_EQ(json["sequences"][0]["cells"][1]["cell"], "16->32 Masked");
    EXPECT_EQ(json["sequences"][0]["cells"][1]["fps"], 30);
    EXPECT_EQ(json["sequences"][0]["cells"][2]["cell"], "16->32 Masked*");
    EXPECT_EQ(json["sequences"][0]["cells"][2]["fps"], 50);
    EXPECT_EQ(json["sequences"][0]["cells"][40]["cell"], "collision 16->32");
    EXPECT_EQ(json["sequences"][1]["cells"][47]["cell"], "collision 16->256");
    EXPECT_EQ(json["sequences"][1]["cells"][47]["fps"], 30);
    EXPECT_EQ(json["sequences"][1]["cells"][47]["inputs"][1]["different"], false);
}

TEST(CompareVerdict, ThreeRunsASideAreSaidToBeTooFew) {
    // However far apart: 3 runs against 3 cannot give p below 0.1.
    const Comparison comparison = Compare({Input("A", Runs(3, 1.0)), Input("B", Runs(3, 0.5))});
    for (std::size_t c = 0; c < CELL_COUNT; ++c) {
        EXPECT_DOUBLE_EQ(*comparison.verdicts[0][0][c][1].ratio, 0.5);
        EXPECT_FALSE(comparison.verdicts[0][0][c][1].p);
        EXPECT_FALSE(comparison.verdicts[0][0][c][1].different);
    }
    EXPECT_FALSE(comparison.summary[0][1].low);
    EXPECT_FALSE(comparison.summary[0][1].different);
    const std::string text = CompareText(comparison);
    EXPECT_NE(Line(text, "16->32 Masked 50 fps").find("0.50 ?"), std::string::npos) << text;
    EXPECT_NE(text.find("(3 runs a side): too few runs to tell any difference from noise here; even runs "
                        "completely apart give p = 0.1 at best."),
              std::string::npos)
        << text;
    const nlohmann::json json = ComparisonJson(comparison);
    EXPECT_TRUE(json["sequences"][0]["cells"][0]["inputs"][1]["different"].is_null());
    EXPECT_TRUE(json["sequences"][0]["cells"][0]["inputs"][1]["p"].is_null());
    EXPECT_TRUE(json["sequences"][0]["against"][0]["different"].is_null());
    EXPECT_TRUE(json["sequences"][0]["against"][0]["interval"].is_null());
    EXPECT_EQ(json["sequences"][0]["against"][0]["enoughRuns"], false);
}

TEST(CompareVerdict, AnIntervalThatLeavesOutOneNeverReadsAsTouchingIt) {
    SequenceVerdict verdict;
    verdict.runsA = verdict.runsB = 5;
    verdict.cells = 40;
    verdict.ratio = 0.84;
    verdict.confidence = 1 - 8.0 / 252;
    verdict.enoughRuns = true;
    verdict.testedCells = 48;
    const struct {
        double low, high, p;
        bool different;
        const char* shown;
    } cases[] = {
        {0.69, 0.9984, 2.0 / 252, true,
         "96.8 % interval 0.69..0.998 over the 40 cells every run reached (5 runs a side): "
         "different from A (p = 0.0079 for the runs' levels). Cells: 0 of 48"},
        {1.0004, 1.2, 2.0 / 252, true, "interval 1.0004..1.20 "},
        {0.69, 1.0, 0.056, false,
         "interval 0.69..1.00 over the 40 cells every run reached (5 runs a side): no difference told from "
         "the noise (p = 0.056 for the runs' levels). Cells:"},
    };
    for (const auto& c : cases) {
        verdict.low = c.low;
        verdict.high = c.high;
        verdict.p = c.p;
        verdict.different = c.different;
        const std::string text = SequenceVerdictText(verdict, "B");
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        EXPECT_EQ(text.find("tie"), std::string::npos) << text;
    }
}

TEST(CompareVerdict, TiedLevelsAreDecidedByTheRankTestWithTheIntervalBeside) {
    // One cell every run reached: A's five runs 1000, B's 1000 and four of 1100. A split of the ten runs
    // gives B j of the four 1100s in C(4, j) C(6, 5 - j) ways; j = 4 and j = 0 lie 2 from the middle
    // (6 ways each), so p = 12/252 = 0.048 for the cell and for the levels (the cell's logs). The 25
    // differences of logs are five 0s and twenty log 1.1: ratio 1.1, and the 3rd smallest and 3rd
    // largest, the interval, run from 1 to 1.1: its end on 1, while the test tells the runs apart.
    std::vector<ReportTables> a(5), b(5);
    for (std::size_t r = 0; r < 5; ++r) {
        a[r].sequences[0].fps50[7] = 1000;
        b[r].sequences[0].fps50[7] = r == 0 ? 1000 : 1100;
    }
    const Comparison comparison = Compare({Input("A", a), Input("B", b)});
    const CellVerdict& cell = comparison.verdicts[0][0][7][1];
    EXPECT_NEAR(*cell.p, 12.0 / 252, 1e-12);
    EXPECT_NEAR(*cell.pAdjusted, 12.0 / 252, 1e-12);
    EXPECT_EQ(cell.different, true);
    const SequenceVerdict& sequence = comparison.summary[0][1];
    EXPECT_EQ(sequence.cells, 1);
    EXPECT_NEAR(*sequence.ratio, 1.1, 1e-12);
    EXPECT_DOUBLE_EQ(*sequence.low, 1);
    EXPECT_NEAR(*sequence.high, 1.1, 1e-12);
    EXPECT_NEAR(*sequence.p, 12.0 / 252, 1e-12);
    EXPECT_EQ(sequence.different, true);

    const std::string text = CompareText(comparison);
    EXPECT_NE(text.find("B/A 1.10, 96.8 % interval 1.00..1.10 over the 1 cell every run reached (5 runs a "
                        "side): different from A (p = 0.048 for the runs' levels). The levels tie, and tied "
                        "levels widen the interval: the call is the rank test's. Cells: 1 of 1 different"),
              std::string::npos)
        << text;
    EXPECT_NE(Line(text, "16->64 Additive 50 fps").find("1.10 * p=0.048"), std::string::npos) << text;
    const nlohmann::json json = ComparisonJson(comparison);
    const nlohmann::json& against = json["sequences"][0]["against"][0];
    EXPECT_EQ(against["different"], true);
    EXPECT_NEAR(against["p"].get<double>(), 12.0 / 252, 1e-12);
    EXPECT_DOUBLE_EQ(against["interval"]["low"].get<double>(), 1);
    EXPECT_NE(CompareHtml(comparison).find("The levels tie"), std::string::npos);
}

TEST(CompareVerdict, RunCountsThatCanAndCannotBeTold) {
    // B half of A in every cell: the runs lie apart. With all of B's runs alike (step 0) they tie, and
    // then the split is the only one as far out: p = 1 / C(n+m, n) instead of 2 / C(n+m, n). "?" only
    // where no outcome could give 0.05; 1 against 39 gives exactly 0.05 in all 48 cells, called.
    const struct {
        int runsA, runsB;
        double stepB;
        const char* mark;
        double p;  // 0: none
    } cases[] = {
        {3, 3, 0.02, "?", 0},
        {3, 4, 0.02, "~", 2.0 / 35},
        {3, 4, 0, "*", 1.0 / 35},
        {3, 5, 0.02, "*", 2.0 / 56},
        {2, 4, 0, "?", 0},
        {2, 7, 0.02, "~", 2.0 / 36},
        {1, 18, 0, "?", 0},
        {1, 19, 0, "*", 1.0 / 20},
        {1, 38, 0.01, "~", 2.0 / 39},
        {1, 39, 0.01, "*", 2.0 / 40},
        {1, 40, 0.01, "*", 2.0 / 41},
    };
    for (const auto& c : cases) {
        const Comparison comparison =
            Compare({Input("A", Runs(c.runsA, 1.0)), Input("B", Runs(c.runsB, 0.5, c.stepB))});
        const std::string name = std::to_string(c.runsA) + " against " + std::to_string(c.runsB);
        const nlohmann::json json = ComparisonJson(comparison);
        const nlohmann::json& against = json["sequences"][0]["against"][0];
        for (std::size_t t = 0; t < 2; ++t) {
            for (std::size_t k = 0; k < CELL_COUNT; ++k) {
                const CellVerdict& verdict = comparison.verdicts[0][t][k][1];
                EXPECT_EQ(VerdictMark(verdict), c.mark) << name;
                const nlohmann::json& entry = json["sequences"][0]["cells"][2 * k + t]["inputs"][1];
                if (c.p == 0) {
                    EXPECT_FALSE(verdict.p) << name;
                    EXPECT_TRUE(entry["different"].is_null()) << name;
                    continue;
                }
                EXPECT_NEAR(*verdict.p, c.p, 1e-15) << name;
                EXPECT_EQ(entry["different"], std::string(c.mark) == "*") << name;
                // Every cell has the same p: adjusted, it stays that p.
                EXPECT_EQ(entry["pAdjusted"].get<double>() <= 0.05, std::string(c.mark) == "*") << name;
            }
        }
        EXPECT_EQ(against["enoughRuns"], c.p != 0) << name;
        if (c.p == 0) {
            EXPECT_TRUE(against["different"].is_null()) << name;
            EXPECT_TRUE(against["p"].is_null()) << name;
        } else {
            // The runs' levels lie apart just as each cell's runs do.
            EXPECT_NEAR(against["p"].get<double>(), c.p, 1e-15) << name;
            EXPECT_EQ(against["different"], std::string(c.mark) == "*") << name;
        }
    }
    // The boundary itself: 2/40 adjusted for 48 cells is 0.05, not 0.05000000000000001.
    const Comparison boundary = Compare({Input("A", Runs(1, 1.0)), Input("B", Runs(39, 0.5, 0.01))});
    EXPECT_EQ(*boundary.verdicts[0][1][23][1].pAdjusted, 0.05);
    EXPECT_EQ(boundary.summary[0][1].differentCells, 48);
    EXPECT_NE(Line(CompareText(boundary), "collision 16->256 30 fps").find(" * p=0.05"), std::string::npos);
}

TEST(CompareInputs, AtMostSoManyRunsAnInput) {
    const auto folder = ScratchFolder();
    for (std::size_t r = 1; r <= MOST_RUNS_COMPARED + 1; ++r) {
        WriteRunRecordFile(SampleRecord(), (folder / ("run-" + std::to_string(r) + ".json")).string());
        if (r == MOST_RUNS_COMPARED) {
            EXPECT_EQ(LoadCompareInput(folder.string()).runs.size(), r);
        }
    }
    try {
        LoadCompareInput(folder.string());
        ADD_FAILURE() << "an input of " << MOST_RUNS_COMPARED + 1 << " runs was taken";
    } catch (const InputError& error) {
        EXPECT_EQ(std::string(error.what()), folder.string() + ": " + std::to_string(MOST_RUNS_COMPARED + 1) +
                                                 " runs; compare takes at most " +
                                                 std::to_string(MOST_RUNS_COMPARED) + " an input");
    }
}

TEST(CompareVerdict, ManyInputsKeepTheirOwnNames) {
    std::vector<CompareInput> inputs;
    for (int i = 0; i < 28; ++i) inputs.push_back(Input("input " + std::to_string(i), Runs(1, 1.0)));
    const Comparison comparison = Compare(std::move(inputs));
    const std::string text = CompareText(comparison);
    EXPECT_NE(text.find("  Z  input 25:"), std::string::npos) << text;
    EXPECT_NE(text.find("  AA input 26:"), std::string::npos) << text;
    EXPECT_NE(text.find("  AB input 27:"), std::string::npos) << text;
    EXPECT_NE(text.find("  AB/A 1.00"), std::string::npos) << text;
    const std::string html = CompareHtml(comparison);
    EXPECT_NE(html.find(">AB input 27</text>"), std::string::npos);  // the charts' legend names each input
    EXPECT_NE(html.find("<th>AB/A</th>"), std::string::npos);
}

// Direct3D 12 under Wine draws through vkd3d on a Vulkan device: lavapipe's device reads the same for
// Debian 12's Mesa and the backports', so the text and the page name the Mesa release its driver gave.
TEST(CompareInputs, TheMesaThatDrewIsNamed) {
    CompareInput vulkan = Input("vulkan", Runs(1, 1.0));
    vulkan.machine = MachineInfo{"Linux", "6.1", "CPU", 4, 8ull << 30, "", ""};
    vulkan.renderer = RendererInfo{};
    vulkan.renderer->api = "Vulkan";
    vulkan.renderer->renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    vulkan.renderer->version = "1.3.230";
    vulkan.renderer->driver = "llvmpipe, Mesa 22.3.6 (LLVM 15.0.6)";
    vulkan.renderer->deviceType = "CPU";
    CompareInput d3d12 = Input("d3d12", Runs(1, 1.0));
    d3d12.machine = MachineInfo{"Windows", "10.0.19045", "CPU", 4, 8ull << 30, "8.0", ""};
    d3d12.renderer = RendererInfo{};
    d3d12.renderer->api = "Direct3D 12";
    d3d12.renderer->renderer = "AMD Radeon RX 480";
    d3d12.renderer->version = "feature level 12_0, shader model 5.1";
    d3d12.wineOpenGL = vulkan.renderer;
    d3d12.wineOpenGL->driver = "llvmpipe, Mesa 25.0.7-2~bpo12+1 (LLVM 15.0.6)";
    const Comparison comparison = Compare({vulkan, d3d12});
    const std::string text = CompareText(comparison);
    EXPECT_NE(
        text.find("; Vulkan: llvmpipe (LLVM 15.0.6, 256 bits) of Mesa 22.3.6, 1.3.230 [software renderer]\n"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find("; Direct3D 12: AMD Radeon RX 480, feature level 12_0, shader model 5.1 (Wine draws with "
                  "llvmpipe (LLVM 15.0.6, 256 bits) of Mesa 25.0.7-2~bpo12+1 through Vulkan) [software "
                  "renderer]\n"),
        std::string::npos)
        << text;
    const std::string html = CompareHtml(comparison);
    EXPECT_NE(html.find("Vulkan: llvmpipe (LLVM 15.0.6, 256 bits) of Mesa 22.3.6<br>"), std::string::npos);
    EXPECT_NE(
        html.find("<br>drawn by Wine with llvmpipe (LLVM 15.0.6, 256 bits) of Mesa 25.0.7-2~bpo12+1 through "
                  "Vulkan<br>"),
        std::string::npos);
}

TEST(ComparePage, OneBarPerInputPerCellAndNoNonFiniteNumbers) {
    ReportTables a, b, c;
    a.sequences[0].fps30[0] = 1000;
    b.sequences[1].fps50[3] = 99999999;
    const Comparison comparison = Compare({Input("A<&>", {a}), Input("B", {b}), Input("C", {c, c})});
    const std::string html = CompareHtml(comparison);
    std::size_t bars = 0;
    for (std::size_t at = html.find("class=\"bar\""); at != std::string::npos;
         at = html.find("class=\"bar\"", at + 1))
        ++bars;
    EXPECT_EQ(bars, 3u * 24 * 2 * 2);  // inputs x cells x thresholds x sequences
    EXPECT_EQ(html.find("A<&>"), std::string::npos);
    EXPECT_NE(html.find("A&lt;&amp;&gt;"), std::string::npos);
    // Self-contained: nothing fetched, nothing run.
    for (const char* bad : {"inf", "nan", "https://", "<script", "src=", "href="})
        EXPECT_EQ(html.find(bad), std::string::npos) << bad;
}

}  // namespace
