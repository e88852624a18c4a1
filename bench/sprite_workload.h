// The unit of load: one sprite with its own random scale, mode, rotation and position, drawn as a
// separate call; in stages 40..47 also a pixel-accurate collision test, in sequence 2 also a busy loop.
#pragma once

#include "bench/bench_state.h"
#include "platform/platform.h"

void RunSpriteWorkload(Platform& platform, BenchState& state, Handle spriteImage);
