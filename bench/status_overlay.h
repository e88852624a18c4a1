// The text drawn over the sprites every frame, outside the measured time: the frame rate, the
// sprite count of the next frame, the stage caption and the collision note.
#pragma once

#include <cstdint>
#include <string>

#include "bench/bench_state.h"
#include "platform/platform.h"

std::string OverlayCaption(const BenchState& state);
std::string_view OverlayNote(const BenchState& state);
void DrawStatusOverlay(Platform& platform, const BenchState& state, std::int32_t frameRate);
