// The companion's commands. Each returns the process exit code: 0 done, 1 a run that failed or a fault;
// a fault may also be thrown, and ResultsMain turns whatever is thrown into one line on standard error
// and exit code 1.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "results/core/renderer_facts.h"
#include "results/system/graphics_adapters.h"
#include "results/system/machine_conditions.h"
#include "results/system/renderer_query.h"
#include "results/system/system_info.h"

// Where the commands get the facts they report: the platform's own queries in the program
// (PlatformFactSources); tests hand in others, such as a processor name that is not UTF-8 or a query
// that throws, through the same parameter.
struct FactSources {
    std::function<MachineInfo()> machine;
    std::function<RendererInfo(GraphicsDriver)> renderer;
    // The machine's adapters (QueryGraphicsAdapters); empty: none listed.
    std::function<std::vector<GraphicsAdapter>()> adapters;
    // The machine's state (ReadMachineConditions) apart from the load, which `run` measures itself;
    // none: unknown.
    std::function<MachineConditions()> conditions;
    // A second of empty frames on a driver (ProbePresents); empty: pacing is not probed.
    std::function<PresentProbe(GraphicsDriver)> presents;
};
FactSources PlatformFactSources();

// The facts as they enter the tool: every string made valid UTF-8 here, so that records, JSON, pages and
// terminals can take them whatever the system said.
MachineInfo AskMachine(const FactSources& sources);
// The machine's state, its texts made valid UTF-8; unknown without a source or when it throws.
std::optional<MachineConditions> AskConditions(const FactSources& sources);
// The renderer `driver` uses (and, under Wine, the OpenGL renderer Wine draws Direct3D 9 with). A query
// that fails leaves the renderer empty and says why in `error`.
RendererFacts AskRenderer(const FactSources& sources, GraphicsDriver driver, const MachineInfo& machine);

// The machine, the adapters it has (where the system lists them) and the renderer `driver` uses,
// with the adapter it took. everyApi: the machine, and for every back end the renderer and adapter
// it takes, in place of the one driver's details.
int InfoCommand(GraphicsDriver driver, bool json, const FactSources& sources, bool everyApi = false);
int ShowCommand(const std::string& file, bool json);
int CompareCommand(const std::vector<std::string>& inputs, const std::string& htmlFile, bool json);

struct RunOptions {
    // A traced run (the trace command): the tool runs the body itself with the chosen driver (`api`,
    // or the one program beside the tool) and keeps every frame; `program` stays empty.
    bool trace = false;
    int repeat = 1;
    std::string outDir;   // empty: a new folder under ./spritebench-runs
    std::string program;  // empty: the deliverable beside this tool
    std::string api;      // the program's driver token; empty: told by the program's file name
    double progressSeconds = 15;
    double timeoutSeconds = 3600;  // per run; 0 for none
};
int RunCommand(const RunOptions& options, const FactSources& sources);

// The child process of a traced run: the body on `driver` in the current folder, its frames written to
// `framesFile`. Exit code 1 with one line when the body stopped on a fault (the frames so far are
// written all the same).
int TraceChildCommand(GraphicsDriver driver, const std::string& framesFile);

// The whole command line (CLI11).
int ResultsMain(int argc, char** argv, const FactSources& sources = PlatformFactSources());
