// Judging the conditions: which of them bend the counts, and when two renderers are not the same.
#include "results/core/run_conditions.h"

#include <algorithm>
#include <cstdio>

#include "results/core/renderer_facts.h"

namespace {

// " in k of n runs" where a record's runs did not all share the condition or there are several;
// nothing for one run.
std::string Share(int k, std::size_t n) {
    // The callers ask for a share only when k is not 0, so with a single run k is 1 and the words
    // would add nothing. n takes in runs whose conditions are unknown, so "2 of 5" does not say
    // the other three were free of the condition.
    if (n <= 1) return {};
    return " in " + std::to_string(k) + " of " + std::to_string(n) + " runs";
}

// Runs without recorded conditions are passed over before the test is called, so a test may use
// its argument freely. Tests that also note a value must capture it by reference: they are copied
// on the way in.
template <typename Test>
int Count(const std::vector<std::optional<MachineConditions>>& runs, Test test) {
    return static_cast<int>(
        std::count_if(runs.begin(), runs.end(), [&](const auto& c) { return c && test(*c); }));
}

// powersave among the governors, where it is the generic one that holds the clock at its lowest.
// intel_pstate and amd-pstate-epp in their active mode call their own dynamic scaling "powersave".
bool ThrottlingGovernor(const MachineConditions& c) {
    // An unknown governor gives no warning.
    if (!c.cpuGovernor) return false;
    const std::string& governors = *c.cpuGovernor;
    bool powersave = false;
    // Splits the list at ", ". For "performance, powersave" (22 characters) the first piece ends
    // at 11 and the next starts at 13; no separator follows, so min turns npos into 22, and at
    // becomes 24, which ends the loop.
    for (std::size_t at = 0; at <= governors.size();) {
        const std::size_t end = std::min(governors.find(", ", at), governors.size());
        powersave = powersave || governors.substr(at, end - at) == "powersave";
        at = end + 2;
    }
    // A driver that was not recorded matches neither name, so powersave then counts as throttling.
    return powersave && c.cpuFrequencyDriver != "intel_pstate" && c.cpuFrequencyDriver != "amd-pstate-epp";
}

std::string Cores(double cores) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", cores);
    return text;
}

std::string RendererName(const RendererInfo& renderer) {
    return RendererWithRelease(renderer) + " (" + renderer.api + ")";
}

}  // namespace

// Each condition that no run shows adds no line, so an empty result means nothing to warn of in
// what was recorded. The renderer serves only the line on several adapters.
std::vector<std::string> ConditionWarnings(const std::vector<std::optional<MachineConditions>>& runs,
                                           const std::optional<RendererInfo>& renderer) {
    std::vector<std::string> lines;
    const std::size_t n = runs.size();
    if (const int k = Count(runs, [](const MachineConditions& c) { return c.powerSource == "battery"; }))
        lines.push_back("warning: the machine ran on battery" + Share(k, n) +
                        ": on battery a laptop holds its processor and GPU back, and the counts with them.");
    if (const int k = Count(runs, [](const MachineConditions& c) { return c.batterySaver == true; }))
        lines.push_back("warning: battery saver was on" + Share(k, n) +
                        ": Windows holds the machine back to save power, and the counts with it.");
    // The plan is recognised by its GUID, whatever its name; this text stands in when no matching
    // run recorded one. Count fills it in, so it has to be read after the counting.
    std::string plan = "Power saver";
    if (const int k = Count(runs, [&](const MachineConditions& c) {
            if (c.powerPlanGuid != POWER_SAVER_SCHEME) return false;
            if (c.powerPlan) plan = *c.powerPlan;
            return true;
        }))
        lines.push_back("warning: the power plan was \"" + plan + "\"" + Share(k, n) +
                        ": it holds the processor back, and the counts with it.");
    if (const int k = Count(runs, ThrottlingGovernor))
        lines.push_back("warning: the processor's frequency governor was powersave" + Share(k, n) +
                        ": it keeps the processor at its lowest clock, and the counts with it.");
    // The highest load among the busy runs, gathered while they are counted; a load equal to the
    // limit already counts as busy.
    double most = 0;
    if (const int k = Count(runs, [&](const MachineConditions& c) {
            if (!c.otherProgramsCores || *c.otherProgramsCores < BUSY_MACHINE_CORES) return false;
            most = std::max(most, *c.otherProgramsCores);
            return true;
        }))
        lines.push_back(
            n == 1 ? "warning: other programs used " + Cores(most) +
                         " cores on average during the run: they took processor time from it, and "
                         "its counts may be low."
                   : "warning: other programs used up to " + Cores(most) + " cores on average" + Share(k, n) +
                         ": they took processor time from those runs, and their "
                         "counts may be low.");
    // The largest number any run recorded, so one run that saw two adapters is enough; 0 when none
    // recorded it.
    int adapters = 0;
    for (const auto& c : runs)
        if (c && c->hardwareAdapters) adapters = std::max(adapters, *c->hardwareAdapters);
    if (adapters > 1)
        lines.push_back(
            "warning: the machine has " + std::to_string(adapters) + " hardware graphics adapters; " +
            (renderer
                 ? std::string(n == 1 ? "the run" : "the runs") + " drew on " + RendererName(*renderer)
                 : std::string("which one ") + (n == 1 ? "the run" : "the runs") + " drew on is unknown") +
            ": another API or program may draw on another one.");
    return lines;
}

// Inputs and names are paired by index, and whatever one list has beyond the other is ignored. The
// stored pointers refer into inputs, which outlives them.
std::string DifferentRenderersLine(const std::vector<DrawnOn>& inputs,
                                   const std::vector<std::string>& names) {
    // The renderer that drew, and the text that names it.
    std::vector<std::pair<const RendererInfo*, std::string>> known;
    for (std::size_t i = 0; i < inputs.size() && i < names.size(); ++i) {
        const DrawnOn& input = inputs[i];
        if (!input.renderer) continue;
        // Under Wine the OpenGL renderer underneath is the one compared and named.
        const RendererInfo& drew = input.wineOpenGL ? *input.wineOpenGL : *input.renderer;
        known.emplace_back(&drew, names[i] + " on " + RendererName(drew));
    }
    // The API and the driver release are left out, so one device reached through two APIs counts
    // as the same, though the printed names differ.
    const auto same = [](const RendererInfo& a, const RendererInfo& b) {
        return a.vendor == b.vendor && a.renderer == b.renderer && a.vendorId == b.vendorId &&
               a.deviceId == b.deviceId;
    };
    bool differ = false;
    // Comparing with the first is enough, since sameness here is plain equality. With fewer than
    // two known renderers the loop never runs and known[0] is not touched.
    for (std::size_t k = 1; k < known.size(); ++k) differ = differ || !same(*known[0].first, *known[k].first);
    if (!differ) return {};
    std::string line = "The inputs ran on different renderers:";
    // Once any two differ, every known input is listed, also those that match.
    for (std::size_t k = 0; k < known.size(); ++k) line += (k ? ", " : " ") + known[k].second;
    return line + ". Their ratios set the renderers against each other as much as the programs.";
}
