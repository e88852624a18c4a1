// What every deliverable does: run the benchmark on the desktop platform with the build's driver and
// that driver's report file (platform/backend_table.h), and turn a failure into one line on standard
// error, prefixed with the program's name, and exit code 1.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

int RunProgram(GraphicsDriver driver);

// The run as a deliverable makes it, for the programs and the results companion's traced run alike:
// `run` (which opens the platform and runs the body) under the system timer at its finest. Returns
// what the program says after its name when the run fails (a PlatformError's text, "out of memory",
// any other exception's text); empty when it completes.
std::string RunAsProgram(const std::function<void()>& run);
