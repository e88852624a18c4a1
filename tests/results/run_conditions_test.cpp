// What show and compare say of a run's conditions: one warning for each that bends the counts, none
// for what is unknown or harmless; and the one line compare gives when its inputs ran on different
// renderers, in its text, its JSON and its page, from records made by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "results/core/compare.h"
#include "results/core/compare_json.h"
#include "results/core/compare_text.h"
#include "results/core/html_page.h"
#include "results/core/run_conditions.h"
#include "results/core/run_record.h"
#include "tests/results/sample_record.h"
#include "tests/support/test_files.h"

namespace {

// The baseline that each case bends. SampleRecord is called anew each time, so an edit to one
// result never reaches another case, and value() throws if the sample ever loses its conditions,
// so the tests fail instead of running on a default.
MachineConditions Quiet() {
    return SampleRecord().conditions.value();
}

// Ends each line with a newline, so no warnings give "" and a comparison with the result checks
// the number and the order of the warnings as well as their words.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Each case changes a fresh quiet machine and compares the whole output, so an edit that sets off
// a second warning fails just as a missing one does.
TEST(ConditionWarnings, OneLineForEachConditionThatBendsTheCounts) {
    using Edit = void (*)(MachineConditions&);
    // Of these fields only the renderer's name and its API show up in an expected text, that of
    // the two adapters.
    const RendererInfo gpu{"Direct3D 11",
                           "NVIDIA",
                           "NVIDIA GeForce RTX 3060 Laptop GPU",
                           "feature level 12_1",
                           "",
                           0x10DE,
                           0x2560,
                           "",
                           ""};
    const struct {
        const char* name;
        // A plain function pointer: the lambdas in the table must capture nothing and write their
        // values out in their own bodies.
        Edit edit;
        const char* warning;  // empty: none
    } cases[] = {
        {"a quiet machine on mains", [](MachineConditions&) {}, ""},
        {"on battery", [](MachineConditions& c) { c.powerSource = "battery"; },
         "warning: the machine ran on battery: on battery a laptop holds its processor and GPU back, and the "
         "counts with them.\n"},
        {"battery saver", [](MachineConditions& c) { c.batterySaver = true; },
         "warning: battery saver was on: Windows holds the machine back to save power, and the counts with "
         "it.\n"},
        {"battery saver off", [](MachineConditions& c) { c.batterySaver = false; }, ""},
        // By the scheme's GUID: its name is in the user's language.
        {"the power saver scheme",
         [](MachineConditions& c) {
             // The name is quoted in the warning as it stands, while the GUID decides whether
             // there is one.
             c.powerPlan = "Energiesparmodus";
             c.powerPlanGuid = "a1841308-3541-4fab-bc81-f71556f20b4a";
         },
         "warning: the power plan was \"Energiesparmodus\": it holds the processor back, and the counts with "
         "it.\n"},
        {"a balanced scheme called power saver",
         [](MachineConditions& c) {
             // The reverse of the case before: a telling name over another scheme's GUID, which a
             // check by name would wrongly warn of.
             c.powerPlan = "Power saver";
             c.powerPlanGuid = "381b4222-f694-41f0-9685-ff5bb260df2e";
         },
         ""},
        {"powersave on acpi-cpufreq",
         [](MachineConditions& c) {
             // Several governors stand in one string, parted by commas; one powersave among them
             // is enough, and the warning names that one alone.
             c.cpuGovernor = "performance, powersave";
             c.cpuFrequencyDriver = "acpi-cpufreq";
         },
         "warning: the processor's frequency governor was powersave: it keeps the processor at its lowest "
         "clock, and the counts with it.\n"},
        // intel_pstate's own powersave scales the clock with the load.
        {"powersave on intel_pstate", [](MachineConditions& c) { c.cpuGovernor = "powersave"; }, ""},
        {"a governor whose name holds powersave",
         [](MachineConditions& c) {
             // Governors are compared as whole names: a search for "powersave" within the string
             // would match here, with the driver for which it counts.
             c.cpuGovernor = "powersave2";
             c.cpuFrequencyDriver = "acpi-cpufreq";
         },
         ""},
        {"other programs at the threshold", [](MachineConditions& c) { c.otherProgramsCores = 0.5; },
         "warning: other programs used 0.5 cores on average during the run: they took processor time from "
         "it, "
         "and its counts may be low.\n"},
        {"other programs just below it", [](MachineConditions& c) { c.otherProgramsCores = 0.49; }, ""},
        {"two hardware adapters", [](MachineConditions& c) { c.hardwareAdapters = 2; },
         "warning: the machine has 2 hardware graphics adapters; the run drew on NVIDIA GeForce RTX 3060 "
         "Laptop GPU (Direct3D 11): another API or program may draw on another one.\n"},
        // Neither bends the counts on its own (docs/run-record.md).
        {"a high refresh rate and scaling",
         [](MachineConditions& c) {
             c.refreshHz = 144;
             c.dpiScalePercent = 150;
         },
         ""},
        {"everything unknown", [](MachineConditions& c) { c = MachineConditions{}; }, ""},
    };
    for (const auto& c : cases) {
        MachineConditions conditions = Quiet();
        c.edit(conditions);
        // A list of one run gives the singular wording, "during the run", without a count of runs.
        EXPECT_EQ(Joined(ConditionWarnings({conditions}, gpu)), c.warning) << c.name;
    }
    // Records without conditions say nothing; several runs say in how many, and the most load.
    EXPECT_EQ(Joined(ConditionWarnings({std::nullopt, std::nullopt}, gpu)), "");
    // Two of the four runs reach the threshold of 0.5 cores, 0.8 and 2.44. The warning gives the
    // larger, rounded to one decimal as 2.4, and the run without conditions still counts among the
    // four.
    MachineConditions busy = Quiet(), busier = Quiet(), onBattery = Quiet();
    busy.otherProgramsCores = 0.8;
    busier.otherProgramsCores = 2.44;
    onBattery.powerSource = "battery";
    // With no renderer passed in, the adapter warning cannot name the one drawn on and says that
    // it is unknown. It also gives no count of runs, though a single run reports two adapters.
    onBattery.hardwareAdapters = 2;
    EXPECT_EQ(
        Joined(ConditionWarnings({busy, std::nullopt, busier, onBattery}, std::nullopt)),
        "warning: the machine ran on battery in 1 of 4 runs: on battery a laptop holds its processor and "
        "GPU back, and the counts with them.\n"
        "warning: other programs used up to 2.4 cores on average in 2 of 4 runs: they took processor time "
        "from those runs, and their counts may be low.\n"
        "warning: the machine has 2 hardware graphics adapters; which one the runs drew on is unknown: "
        "another API or program may draw on another one.\n");
}

// The sample record with its renderer alone replaced, so that two such records differ in nothing
// else that could change the comparison.
RunRecord OnRenderer(const char* api, const char* vendor, const char* renderer, std::uint32_t vendorId,
                     std::uint32_t deviceId) {
    RunRecord record = SampleRecord();
    record.renderer = RendererInfo{api, vendor, renderer, "1.0", "", vendorId, deviceId, "", ""};
    return record;
}

// Two hand-made records each, written and loaded as compare loads them.
std::string Compared(const std::vector<RunRecord>& records, std::string& json, std::string& html) {
    const auto folder = ScratchFolder();
    std::vector<CompareInput> inputs;
    // The files are numbered and loaded in the order of the records, which makes the first record
    // input A and the second B.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string file = (folder / ("run-" + std::to_string(i + 1) + ".json")).string();
        WriteRunRecordFile(records[i], file);
        inputs.push_back(LoadCompareInput(file));
    }
    // One comparison feeds all three outputs, so text, JSON and page are checked against the same
    // result. Each call overwrites json and html: what a test asks of them must come before its
    // next call.
    const Comparison comparison = Compare(inputs);
    json = ComparisonJson(comparison).dump();
    html = CompareHtml(comparison);
    return CompareText(comparison);
}

TEST(CompareAcrossRenderers, SaidInOneLineWhenTheInputsRanOnDifferentRenderers) {
    const RunRecord integrated = OnRenderer("Vulkan", "Intel", "Intel(R) UHD Graphics 620", 0x8086, 0x5917);
    const RunRecord discrete = OnRenderer("Vulkan", "NVIDIA", "NVIDIA GeForce MX150", 0x10DE, 0x1D10);
    const std::string line =
        "The inputs ran on different renderers: A on Intel(R) UHD Graphics 620 (Vulkan), B on NVIDIA GeForce "
        "MX150 (Vulkan). Their ratios set the renderers against each other as much as the programs.";
    std::string json, html;
    const std::string text = Compared({integrated, discrete}, json, html);
    // The newlines on both sides require the sentence to stand on a line of its own.
    EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << text;
    EXPECT_EQ(nlohmann::json::parse(json)["differentRenderers"], true);
    EXPECT_NE(html.find("<p class=\"warn renderers\">" + line + "</p>"), std::string::npos);

    // The same device under another name is another renderer string; the same one twice is not.
    RunRecord renamed = integrated;
    // The vendor and device ids stay equal, so the name alone makes the two differ.
    renamed.renderer->renderer = "Intel(R) UHD Graphics 620 (KBL GT2)";
    EXPECT_NE(Compared({integrated, renamed}, json, html).find("different renderers"), std::string::npos);
    const std::string same = Compared({integrated, integrated}, json, html);
    EXPECT_EQ(same.find("different renderers"), std::string::npos) << same;
    // A missing key would read as null, which is not equal to false, so the flag has to be written
    // even when the renderers agree.
    EXPECT_EQ(nlohmann::json::parse(json)["differentRenderers"], false);
    EXPECT_EQ(html.find("renderers\">"), std::string::npos);

    // Under Wine the renderer that drew is the host's one beneath: Direct3D 11 on llvmpipe through
    // Wine's OpenGL ran on the OpenGL program's renderer.
    RunRecord gl = OnRenderer("OpenGL", "Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", 0, 0);
    RunRecord d3d11 = OnRenderer("Direct3D 11", "AMD", "AMD Radeon HD 6900 Series", 0x1002, 0x6719);
    // The record's own renderer still differs from the other's in API, name and ids; only this
    // field makes them agree.
    d3d11.wineOpenGL = gl.renderer;
    EXPECT_EQ(Compared({gl, d3d11}, json, html).find("different renderers"), std::string::npos);
    // A record whose renderer is unknown is left out of the comparison of renderers.
    RunRecord unknown = SampleRecord();
    // That leaves one known renderer, with nothing to differ from.
    unknown.renderer.reset();
    EXPECT_EQ(Compared({gl, unknown}, json, html).find("different renderers"), std::string::npos);
}

// Three inputs, of which the middle one alone earns a warning: the first is quiet, the third has
// no conditions to judge.
TEST(CompareAcrossRenderers, EachInputsConditionsAreWarnedOfUnderIt) {
    RunRecord quiet = SampleRecord();
    RunRecord busy = SampleRecord();
    busy.conditions->otherProgramsCores = 1.5;
    RunRecord older = SampleRecord();
    older.conditions.reset();
    std::string json, html;
    const std::string text = Compared({quiet, busy, older}, json, html);
    const std::string warning =
        "warning: other programs used 1.5 cores on average during the run: they took processor time from it, "
        "and its counts may be low.";
    EXPECT_NE(text.find("       " + warning + "\n"), std::string::npos) << text;
    // find gives the first match, so equal positions mean that no warning stands before the busy
    // input's; the check above has ruled out that both are missing.
    EXPECT_EQ(text.find("warning:"), text.find(warning)) << "one warning only:\n" << text;
    const nlohmann::json document = nlohmann::json::parse(json);
    EXPECT_EQ(document["inputs"][0]["warnings"], nlohmann::json::array());
    EXPECT_EQ(document["inputs"][1]["warnings"], nlohmann::json::array({warning}));
    EXPECT_EQ(document["inputs"][1]["conditions"][0]["otherProgramsCores"], 1.5);
    // A run without conditions keeps its place as null, so the entries still line up with the
    // input's runs.
    EXPECT_EQ(document["inputs"][2]["conditions"], nlohmann::json::array({nullptr}));
    EXPECT_NE(html.find("<tr class=\"condition\"><td></td><td class=\"name warn\" colspan=\"4\">" + warning),
              std::string::npos);
}

}  // namespace
