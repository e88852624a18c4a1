// The report: a boxed header block when a sequence starts and two result tables when it ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// v in decimal right-aligned in eight characters; longer numbers lose their leading characters.
std::string RightAlign8(std::int32_t value);

void WriteHeaderBlock(Platform& platform, Handle reportFile, std::int32_t testNumber);
void WriteResultTables(Platform& platform, Handle reportFile);
