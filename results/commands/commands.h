// The companion's commands. Each returns the process exit code: 0 done, 1 a fault (named on standard
// error in one line) or a run that failed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/renderer_query.h"
#include "platform/services/system_info.h"
#include "results/core/renderer_facts.h"

// The renderer `driver` uses, asked through the project's own window and driver code (and, under Wine,
// the OpenGL renderer Wine draws Direct3D 9 with).
RendererFacts AskRenderer(GraphicsDriver driver, const MachineInfo& machine);

int InfoCommand(GraphicsDriver driver, bool json);
int ShowCommand(const std::string& file, bool json);
int CompareCommand(const std::vector<std::string>& inputs, const std::string& htmlFile);

struct RunOptions {
    int repeat = 1;
    std::string outDir;   // empty: a new folder under ./spritebench-runs
    std::string program;  // empty: the deliverable beside this tool
    double progressSeconds = 15;
    double timeoutSeconds = 3600;  // per run; 0 for none
};
int RunCommand(const RunOptions& options);

// The whole command line (CLI11).
int ResultsMain(int argc, char** argv);
