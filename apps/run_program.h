// What every deliverable does: run the benchmark on the desktop platform with the build's driver and
// that driver's report file (platform/backend_table.h), and turn a failure into one line on standard
// error, prefixed with the program's name, and exit code 1.
#pragma once

#include "platform/platform.h"

int RunProgram(GraphicsDriver driver);
