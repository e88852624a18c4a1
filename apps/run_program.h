// What both deliverables do: run the benchmark on the desktop platform with the build's driver and
// report file, and turn a failure into one line on standard error and exit code 1.
#pragma once

#include "platform/platform.h"

int RunProgram(const char* programName, GraphicsDriver driver, const char* reportFileName);
