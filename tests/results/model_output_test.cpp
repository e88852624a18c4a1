// What show and compare say of traced runs: the model's figures in the text, the JSON and the page,
// from ramps whose lines are known; an untraced input beside a traced one is compared on its counts
// as before; legends name every input by program and driver.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "results/core/compare.h"
#include "results/core/compare_json.h"
#include "results/core/compare_model.h"
#include "results/core/compare_text.h"
#include "results/core/html_page.h"
#include "results/core/model_text.h"
#include "tests/results/ramp_frames.h"

namespace {

// Stage 0: 2 ms + 2 us a sprite over 15 frames, device 20 %; stage 12: 1 ms + 5 us over 12 frames,
// device 90 %. Report counts 9100 and 16100 for cell 0.
ReportTables Counts(std::int32_t scale = 1) {
    ReportTables tables;
    for (std::size_t s = 0; s < 2; ++s)
        for (std::size_t c = 0; c < CELL_COUNT; ++c) {
            tables.sequences[s].fps50[c] = 1000 * scale;
            tables.sequences[s].fps30[c] = 1500 * scale;
        }
    tables.sequences[0].fps50[0] = 9100;
    tables.sequences[0].fps30[0] = 16100;
    return tables;
}

// The first `flatRuns` runs draw cell 0 at one sprite count: no line there.
CompareInput TracedInput(const std::string& label, int runs, int flatRuns = 0) {
    CompareInput input;
    input.label = label;
    input.program = "spritebench-gl";
    input.driver = "OpenGL";
    for (int r = 0; r < runs; ++r) {
        // Each run a little dearer per sprite than the one before: 2.0, 2.1, 2.2 us in cell 0.
        std::vector<TracedFrame> frames =
            FramesOf({{1, 0, 2'000'000, 2'000 + 100 * r, 15, 0.2}, {1, 12, 1'000'000, 5'000, 12, 0.9}});
        if (r < flatRuns)  // cell 0's ramp drawn at one sprite count throughout
            for (int k = 0; k < 15; ++k) frames[static_cast<std::size_t>(k)].sprites = 800;
        input.runs.push_back(Counts());
        input.models.push_back(ModelRun(frames, input.runs.back()));
        input.modelSources.push_back(label + "/run-" + std::to_string(r + 1) + ".json");
    }
    return input;
}

CompareInput PlainInput(const std::string& label) {
    CompareInput input;
    input.label = label;
    input.program = "spritebench-vulkan";
    input.driver = "Vulkan";
    input.runs = {Counts(), Counts()};
    return input;
}

// The whitespace-separated words of the table row of `cell`, after the cell's name.
std::vector<std::string> RowWords(const std::string& table, const std::string& cell) {
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  " + cell + " ", 0) != 0) continue;
        std::istringstream words(line.substr(cell.size() + 2));
        std::vector<std::string> out;
        for (std::string word; words >> word;) out.push_back(word);
        return out;
    }
    return {};
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ModelOutput, OneRunsModelInTextAndJsonWithItsInterval) {
    const std::optional<InputModel> model = SummariseModels(TracedInput("runs/gl", 1));
    ASSERT_TRUE(model);
    const CellModelSummary& cell = *model->cells[0][0];
    EXPECT_EQ(cell.runs, 1);
    EXPECT_NEAR(*cell.perSpriteNs, 2000, 1e-6);
    ASSERT_TRUE(cell.perSpriteLowNs);  // a line of 15 frames: Sen's interval, here of width 0
    EXPECT_NEAR(*cell.perSpriteLowNs, 2000, 1e-6);

    const std::string text = ModelTableText(*model, 0);
    // (20 - 2) / 0.002 = 9000 beside the report's 9100; (33.33 - 2) / 0.002 = 15667 beside 16100.
    const std::vector<std::string> masked = {
        "15",    "2.00",    "ms",  "2", "us", "[2", "us..2", "us]", "500k", "9000", "(9100)",
        "15667", "(16100)", "0.0", "%", "60", "%",  "30",    "%",   "20",   "%",    "processor"};
    EXPECT_EQ(RowWords(text, "16->32 Masked"), masked) << text;
    const std::vector<std::string> coloured = RowWords(text, "16->64 Masked*");
    ASSERT_GE(coloured.size(), 6u) << text;
    EXPECT_EQ(std::vector<std::string>(coloured.begin(), coloured.begin() + 5),
              (std::vector<std::string>{"12", "1.00", "ms", "5", "us"}));
    EXPECT_EQ(std::vector<std::string>(coloured.end() - 3, coloured.end()),
              (std::vector<std::string>{"90", "%", "device"}));
    EXPECT_NE(text.find("headline: 316k sprites per second (geometric mean over 2 cells)"), std::string::npos)
        << text;

    const nlohmann::json json = ModelSequenceJson(*model, 0);
    EXPECT_EQ(json["cells"].size(), 2u);
    EXPECT_EQ(json["cells"][0]["cell"], "16->32 Masked");
    EXPECT_NEAR(json["cells"][0]["countAt20ms"].get<double>(), 9000, 1e-6);
    EXPECT_EQ(json["cells"][0]["report30"], 16100);
    EXPECT_EQ(json["cells"][1]["bound"], "device");
    EXPECT_EQ(json["cells"][1]["boundFrom"], "device");
    EXPECT_TRUE(json["cells"][0]["perSpriteSpread"].is_null());
    EXPECT_NEAR(json["spritesPerSecond"].get<double>(), std::sqrt(500000.0 * 200000.0), 1e-3);
}

TEST(ModelOutput, SeveralRunsGiveTheMedianRunItsRangeAndSpread) {
    const std::optional<InputModel> model = SummariseModels(TracedInput("runs/gl", 3));
    const CellModelSummary& cell = *model->cells[0][0];
    EXPECT_EQ(cell.runs, 3);
    EXPECT_NEAR(*cell.perSpriteNs, 2100, 1e-6);
    EXPECT_NEAR(cell.perSpriteMinNs, 2000, 1e-6);
    EXPECT_NEAR(cell.perSpriteMaxNs, 2200, 1e-6);
    EXPECT_NEAR(cell.spread, 100.0 / 2100, 1e-9);  // standard deviation 100 of a mean of 2100
    EXPECT_FALSE(cell.perSpriteLowNs);
    EXPECT_EQ(cell.plottedRun, 1u);  // the run of the median cost
    EXPECT_NE(ModelTableText(*model, 0).find("2.1 us [2 us..2.2 us, 4.8 %]"), std::string::npos);
}

TEST(ModelOutput, ATracedAndAnUntracedInputCompareOnTheirCountsAndOnlyTheTracedHasAModel) {
    const Comparison traced = Compare({PlainInput("runs/vk"), TracedInput("runs/gl", 2)});
    const Comparison plain = Compare({PlainInput("runs/vk"), PlainInput("runs/vk2")});
    // The same counts give the same verdicts whether or not an input was traced.
    EXPECT_EQ(traced.summary[0][1].ratio, plain.summary[0][1].ratio);
    EXPECT_EQ(traced.summary[0][1].cells, plain.summary[0][1].cells);
    EXPECT_EQ(traced.verdicts[0][0][5][1].ratio, plain.verdicts[0][0][5][1].ratio);

    const std::string text = CompareText(traced);
    EXPECT_NE(text.find("  B spritebench-gl (OpenGL), gl: cost model of 2 traced runs"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("A spritebench-vulkan (Vulkan), vk: cost model"), std::string::npos);
    EXPECT_EQ(CompareText(plain).find("Cost model"), std::string::npos);

    const nlohmann::json json = ComparisonJson(traced);
    EXPECT_EQ(json["inputs"][1]["tracedRuns"], 2);
    EXPECT_EQ(json["inputs"][0]["tracedRuns"], 0);
    EXPECT_EQ(json["inputs"][1]["driver"], "OpenGL");
    ASSERT_EQ(json["sequences"][0]["models"].size(), 1u);
    EXPECT_EQ(json["sequences"][0]["models"][0]["input"], "B");
    EXPECT_EQ(json["sequences"][0]["models"][0]["runs"], 2);
    EXPECT_TRUE(json["sequences"][1]["models"][0]["cells"].empty());
    EXPECT_TRUE(ComparisonJson(plain)["sequences"][0]["models"].empty());
}

TEST(ModelOutput, ThePageDrawsEachModelledCellsFramesLineAndCounts) {
    CompareInput hostile = TracedInput("runs/<gl&>", 1);
    const Comparison comparison = Compare({PlainInput("runs/vk"), hostile, TracedInput("runs/gl2", 1)});
    const std::string html = CompareHtml(comparison);
    // Two modelled cells in sequence 1, none in sequence 2; each plot has both traced inputs.
    EXPECT_EQ(Occurrences(html, "<svg class=\"frames\""), 2u);
    EXPECT_EQ(Occurrences(html, "<circle class=\"frame\""), 2u * (15 + 12));
    EXPECT_EQ(Occurrences(html, "<line class=\"fit\" data-fixed-ms=\"2\" data-per-sprite-ns=\"2000\""), 2u);
    EXPECT_EQ(Occurrences(html, "<line class=\"fit\" data-fixed-ms=\"1\" data-per-sprite-ns=\"5000\""), 2u);
    // The report's counts of cell 0 on the budget lines (the plot reaches 16100 sprites), and of cell 6.
    EXPECT_EQ(Occurrences(html, "class=\"report\" data-count=\"9100\""), 2u);
    EXPECT_EQ(Occurrences(html, "class=\"report\" data-count=\"16100\""), 2u);
    EXPECT_EQ(Occurrences(html, "class=\"report\" data-count=\"1500\""), 2u);
    EXPECT_EQ(Occurrences(html, "data-part=\"device\""), 4u);
    // Legends by program and driver, the free text escaped.
    EXPECT_NE(html.find(">A spritebench-vulkan (Vulkan), vk</text>"), std::string::npos);
    EXPECT_NE(html.find(">B spritebench-gl (OpenGL), &lt;gl&amp;&gt;</text>"), std::string::npos);
    EXPECT_EQ(html.find("<gl&>"), std::string::npos);
    for (const char* bad : {"inf", "nan", "https://", "<script", "src=", "href="})
        EXPECT_EQ(html.find(bad), std::string::npos) << bad;
}

TEST(ModelOutput, ARampOfOneSpriteCountSaysItHasNoLine) {
    // One run whose cell 0 drew 800 sprites in every frame: no line, and text, JSON and page say so
    // rather than show a line of 0 ms and 0 ns a sprite. Cell 6 keeps its line.
    const Comparison comparison = Compare({TracedInput("runs/gl", 1, 1)});
    const std::optional<InputModel> model = SummariseModels(comparison.inputs[0]);
    ASSERT_TRUE(model);
    const std::string text = ModelTableText(*model, 0);
    const std::vector<std::string> flat = {"15",     "-", "not",     "fitted", "-",        "-",
                                           "(9100)", "-", "(16100)", "-",      "60",       "%",
                                           "30",     "%", "20",      "%",      "processor"};
    EXPECT_EQ(RowWords(text, "16->32 Masked"), flat) << text;
    EXPECT_NE(text.find("  not fitted: every frame of the ramp has one sprite count"), std::string::npos)
        << text;
    EXPECT_NE(text.find("headline: 200k sprites per second (geometric mean over 1 cells)"), std::string::npos)
        << text;

    const nlohmann::json cell = ModelSequenceJson(*model, 0)["cells"][0];
    EXPECT_EQ(cell["cell"], "16->32 Masked");
    EXPECT_EQ(cell["runs"], 1);
    EXPECT_EQ(cell["fittedRuns"], 0);
    for (const char* none :
         {"fixedMs", "perSpriteNs", "perSpriteInterval", "perSpriteRange", "perSpriteSpread",
          "spritesPerSecond", "countAt20ms", "countAt33ms", "scatterMs", "scatter"})
        EXPECT_TRUE(cell[none].is_null()) << none;
    EXPECT_EQ(cell["report50"], 9100);
    EXPECT_NEAR(cell["shares"]["device"].get<double>(), 0.2, 1e-6);

    const std::string html = CompareHtml(comparison);
    EXPECT_EQ(Occurrences(html, "<circle class=\"frame\""), 15u + 12u);
    EXPECT_EQ(Occurrences(html, "<line class=\"fit\""), 1u);  // cell 6's only
    EXPECT_EQ(Occurrences(html, "A: not fitted, one sprite count</text>"), 1u);
    for (const char* bad : {"inf", "nan"}) EXPECT_EQ(html.find(bad), std::string::npos) << bad;
}

TEST(ModelOutput, OfSeveralRunsOnlyTheFittedOnesGiveTheLine) {
    // Run 1 drew cell 0 at one sprite count, runs 2 and 3 cost 2.1 and 2.2 us a sprite: the cell's
    // line is the median of those two, 2.15 us, their range and spread; the median run is run 2.
    const std::optional<InputModel> model = SummariseModels(TracedInput("runs/gl", 3, 1));
    const CellModelSummary& cell = *model->cells[0][0];
    EXPECT_EQ(cell.runs, 3);
    EXPECT_EQ(cell.fittedRuns, 2);
    EXPECT_NEAR(*cell.perSpriteNs, 2150, 1e-6);
    EXPECT_NEAR(*cell.fixedMs, 2, 1e-9);
    EXPECT_NEAR(cell.perSpriteMinNs, 2100, 1e-6);
    EXPECT_NEAR(cell.perSpriteMaxNs, 2200, 1e-6);
    EXPECT_NEAR(cell.spread, std::sqrt(50.0 * 50.0 * 2) / 2150, 1e-9);  // sd of 2100, 2200 over their mean
    EXPECT_EQ(cell.plottedRun, 1u);
    EXPECT_EQ(ModelTableText(*model, 0).find("not fitted"), std::string::npos);
}

}  // namespace
