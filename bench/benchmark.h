// The benchmark from start-up to the closed report: window, tables, image, report, two sequences of
// frames. The build picks the graphics driver and the report's file name; nothing else differs.
#pragma once

#include <cstdint>

#include "bench/bench_state.h"
#include "bench/frame_recorder.h"
#include "platform/platform.h"

inline constexpr const char* SPRITE_IMAGE_FILE = "QPlatTrans.png";

// With a recorder, it hears about every frame (frame_recorder.h); without one the body makes exactly
// the same platform calls in the same order.
void RunBenchmark(Platform& platform, GraphicsDriver driver, const char* reportFileName,
                  FrameRecorder* recorder = nullptr);

// Milliseconds from `stamp` to `now` on the wrapping 32-bit clock, at least 1.
std::int32_t ElapsedMillisecs(std::int32_t now, std::int32_t stamp);
