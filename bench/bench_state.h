// The benchmark's run state and its two result tables, shared by the frame loop, the stage
// controller, the sprite workload, the overlay and the report.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct BenchState {
    std::int32_t testNumber = 1;  // the sequence being run, 1 or 2
    std::int32_t stage = 0;       // 0..47 within a sequence; 48 ends it
    std::int32_t spriteCount = 0;
    std::array<std::int32_t, 4> fpsSamples{1000, 1000, 1000, 1000};  // oldest first
    std::int32_t fpsAverage = 1000;
    std::int32_t frameStamp = 0;  // clock value taken just before the previous frame was presented
    std::int32_t runState = 0;    // RUN_* below
    std::int32_t sizeFactor = 0;  // upper bound of the last sprite's scale draw; kept across sequences
    std::string_view modeLabel;   // caption of the last sprite's mode; kept across sequences
};

inline constexpr std::int32_t RUN_RUNNING = 0;
inline constexpr std::int32_t RUN_COMPLETE = 1;
inline constexpr std::int32_t RUN_ESCAPED = 99;

inline constexpr std::int32_t LAST_STAGE_END = 48;

// Threshold counts by stage number; only even stages 0..46 are ever written.
using ResultTable = std::array<std::int32_t, 60>;
extern ResultTable results50;
extern ResultTable results30;
