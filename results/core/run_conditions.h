// The conditions a run ran in (results/system/machine_conditions.h) as the tool judges them: one
// warning line for each that bends the counts, and whether several inputs ran on different renderers.
// Unknown conditions say nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "results/system/machine_conditions.h"
#include "results/system/renderer_query.h"

// Other programs taking this much processor time on average during a run warn: on a machine of few
// cores half a core taken is already a share of what the run had, and the quietest desktops idle below
// a tenth of one.
inline constexpr double BUSY_MACHINE_CORES = 0.5;
// The power scheme Windows names "Power saver", by its GUID (its name is translated).
inline constexpr const char* POWER_SAVER_SCHEME = "a1841308-3541-4fab-bc81-f71556f20b4a";

// "warning: ..." for each condition that bends the counts of `runs` (one entry per run, unknown for a
// record written before conditions were kept), saying in how many runs where there are several.
// `renderer`: what the runs drew on, named where the machine has more than one adapter to draw on.
std::vector<std::string> ConditionWarnings(const std::vector<std::optional<MachineConditions>>& runs,
                                           const std::optional<RendererInfo>& renderer);

// The renderer that drew: under Wine the host's one beneath (`wineOpenGL`), otherwise `renderer`.
struct DrawnOn {
    std::optional<RendererInfo> renderer;
    std::optional<RendererInfo> wineOpenGL;
};
// "The inputs ran on different renderers: A on ..., B on ...", when the known renderers of the inputs
// differ in vendor, device or renderer string; empty when they do not, or fewer than two are known.
// `names` name the inputs ("A", "B", ...).
std::string DifferentRenderersLine(const std::vector<DrawnOn>& inputs, const std::vector<std::string>& names);
