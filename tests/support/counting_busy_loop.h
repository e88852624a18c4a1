// Calls of RunBusyLoop seen by the counting stand-in (tests only).
#pragma once

#include <cstdint>

extern std::int64_t busyLoopCalls;
