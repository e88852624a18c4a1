// compare's arithmetic against hand calculations: medians, spreads, ratios, geometric means, zero cells.
#include <gtest/gtest.h>

#include <cmath>

#include "results/core/compare.h"
#include "results/core/html_page.h"

namespace {

TEST(CompareArithmetic, SummariseCellTakesMedianAndRangeOfReachedRunsOnly) {
    struct Case {
        std::vector<std::int32_t> counts;
        int reached;
        double median;
        std::int32_t min, max;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, 0},
        {{0, 0, 0}, 0, 0, 0, 0},
        {{8100}, 1, 8100, 8100, 8100},
        {{300, 100, 200}, 3, 200, 100, 300},
        {{100, 200}, 2, 150, 100, 200},
        {{100, 201}, 2, 150.5, 100, 201},
        {{0, 400, 200}, 2, 300, 200, 400},      // the zero is a cell not reached, not a count of 0
        {{500, 100, 900, 300}, 4, 400, 100, 900},
    };
    for (const Case& c : cases) {
        const CellStats stats = SummariseCell(c.counts);
        EXPECT_EQ(stats.reached, c.reached) << ::testing::PrintToString(c.counts);
        EXPECT_DOUBLE_EQ(stats.median, c.median) << ::testing::PrintToString(c.counts);
        EXPECT_EQ(stats.min, c.min) << ::testing::PrintToString(c.counts);
        EXPECT_EQ(stats.max, c.max) << ::testing::PrintToString(c.counts);
    }
}

TEST(CompareArithmetic, RatiosSpreadsAndGeometricMeans) {
    const CellStats a{3, 200, 100, 300}, b{1, 100, 100, 100}, c{1, 400, 400, 400}, zero{};
    const CellStats single{1, 250, 250, 250}, other{2, 350, 320, 380};
    EXPECT_DOUBLE_EQ(*Ratio(a, b), 0.5);
    EXPECT_DOUBLE_EQ(*Ratio(a, c), 2.0);
    EXPECT_FALSE(Ratio(a, zero));
    EXPECT_FALSE(Ratio(zero, a));
    // Overlapping ranges where at least one input has a spread.
    EXPECT_TRUE(WithinSpread(a, b));      // 100 lies in 100..300
    EXPECT_FALSE(WithinSpread(a, c));     // 400 beyond 300
    EXPECT_FALSE(WithinSpread(b, single));  // single runs: no spread known
    EXPECT_FALSE(WithinSpread(b, b));
    EXPECT_FALSE(WithinSpread(single, other));  // 250 outside 320..380
    EXPECT_FALSE(WithinSpread(a, other));       // 100..300 and 320..380 apart
    EXPECT_TRUE(WithinSpread(other, CellStats{2, 300, 290, 330}));
}

TEST(CompareArithmetic, GeometricMean) {
    EXPECT_FALSE(GeometricMean({}));
    EXPECT_DOUBLE_EQ(*GeometricMean({2.0, 0.5}), 1.0);
    EXPECT_NEAR(*GeometricMean({4.0, 1.0}), 2.0, 1e-12);
    EXPECT_NEAR(*GeometricMean({1.0, 2.0, 4.0}), 2.0, 1e-12);
}

CompareInput Input(const std::string& label, std::vector<ReportTables> runs) {
    CompareInput input;
    input.label = label;
    input.runs = std::move(runs);
    return input;
}

TEST(CompareArithmetic, SummaryOverCellsBothInputsReached) {
    // A: two runs; B: one run at twice A's median in two cells, a zero cell in A, one in B.
    ReportTables a1, a2, b1;
    a1.sequences[0].fps30[0] = 1000; a2.sequences[0].fps30[0] = 3000;  // median 2000
    b1.sequences[0].fps30[0] = 4000;                                   // ratio 2
    a1.sequences[0].fps50[5] = 800;  a2.sequences[0].fps50[5] = 800;
    b1.sequences[0].fps50[5] = 200;                                    // ratio 0.25
    a1.sequences[0].fps30[23] = 100; a2.sequences[0].fps30[23] = 300;  // B zero: not counted
    b1.sequences[0].fps30[22] = 700;                                   // A zero: not counted
    a1.sequences[1].fps50[4] = 900;                                    // one of A's two runs reached it
    const Comparison comparison = Compare({Input("A", {a1, a2}), Input("B", {b1})});
    ASSERT_TRUE(comparison.geometricMean[0][1]);
    EXPECT_NEAR(*comparison.geometricMean[0][1], std::sqrt(2.0 * 0.25), 1e-12);
    EXPECT_EQ(comparison.commonCells[0][1], 2);
    EXPECT_FALSE(comparison.geometricMean[1][1]);  // sequence 2: nothing reached by both
    EXPECT_EQ(comparison.commonCells[1][1], 0);
    EXPECT_DOUBLE_EQ(comparison.cells[0][1][0][0].median, 2000);
    EXPECT_EQ(comparison.cells[0][1][0][0].min, 1000);

    const std::string text = CompareText(comparison);
    for (const char* bad : {"inf", "nan", "INF", "NAN"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
    EXPECT_NE(text.find("16->32 Masked 30 fps       2000 [1000..3000]" + std::string(10, ' ') + "4000 2.00\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("collision 16->256 30 fps   200 [100..300]" + std::string(13, ' ') + "0 -\n"), std::string::npos) << text;
    EXPECT_NE(text.find("B/A geometric mean: 0.71 over 2 cells both reached"), std::string::npos) << text;
    EXPECT_NE(text.find("collision 16->128 30 fps   0" + std::string(26, ' ') + "700 -\n"), std::string::npos) << text;
    EXPECT_NE(text.find("16->32 Add/Sub* 50 fps     900 (1/2)" + std::string(18, ' ') + "0 -\n"), std::string::npos) << text;
    EXPECT_NE(text.find("B/A geometric mean: none (no cell reached by both)"), std::string::npos) << text;
}

TEST(ComparePage, OneBarPerInputPerCellAndNoNonFiniteNumbers) {
    ReportTables a, b, c;
    a.sequences[0].fps30[0] = 1000;
    b.sequences[1].fps50[3] = 99999999;
    const Comparison comparison = Compare({Input("A<&>", {a}), Input("B", {b}), Input("C", {c, c})});
    const std::string html = CompareHtml(comparison);
    std::size_t bars = 0;
    for (std::size_t at = html.find("class=\"bar\""); at != std::string::npos; at = html.find("class=\"bar\"", at + 1))
        ++bars;
    EXPECT_EQ(bars, 3u * 24 * 2 * 2);  // inputs x cells x thresholds x sequences
    EXPECT_EQ(html.find("A<&>"), std::string::npos);
    EXPECT_NE(html.find("A&lt;&amp;&gt;"), std::string::npos);
    // Self-contained: nothing fetched, nothing run.
    for (const char* bad : {"inf", "nan", "https://", "<script", "src=", "href="}) EXPECT_EQ(html.find(bad), std::string::npos) << bad;
}

}  // namespace
