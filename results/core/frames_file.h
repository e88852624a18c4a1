// The frames file of a traced run (run-N.frames.csv, docs/run-record.md): one line per frame the body
// ran, with what the body said of it and when its parts happened on a steady clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/core/input_error.h"

inline constexpr const char* FRAMES_FILE_HEADER =
    "sequence,stage,sprites,frame_rate,started_ns,submitted_ns,present_called_ns,present_returned_ns,device_"
    "ns,shown";
// The header of files written before the shown column: their frames read as shown.
inline constexpr const char* FRAMES_FILE_HEADER_WITHOUT_SHOWN =
    "sequence,stage,sprites,frame_rate,started_ns,submitted_ns,present_called_ns,present_returned_ns,device_"
    "ns";

struct TracedFrame {
    std::int32_t sequence = 1;   // 1 or 2
    std::int32_t stage = 0;      // the stage the frame's sprites were drawn in, 0..47
    std::int32_t sprites = 0;    // sprites the frame drew
    std::int32_t frameRate = 0;  // the rate the body measured for the frame (1000 / its milliseconds)
    // Nanoseconds from the first frame's start: before Cls, after the sprite loop, before Flip, after it.
    std::int64_t startedNs = 0;
    std::int64_t submittedNs = 0;
    std::int64_t presentCalledNs = 0;
    std::int64_t presentReturnedNs = 0;
    std::optional<std::int64_t> deviceNs;  // the device's time for the frame, where it told
    bool shown = true;  // false: the driver said its present showed nothing (RenderDriver::LastPresentShown)
    bool operator==(const TracedFrame&) const = default;
};

std::string FramesFileText(const std::vector<TracedFrame>& frames);

// Strict: the header line (either of the two), then ten comma-separated fields per line (nine under the
// older header; shown is 1 or 0), each line ended by LF; counts and
// stamps in range, the stamps of a frame in order and each frame starting after the one before
// returned. Throws InputError "FILE: line N: what is wrong".
std::vector<TracedFrame> ParseFramesFile(std::string_view text, const std::string& file);
// Reads and parses a frames file (at most 256 MiB). Throws InputError.
std::vector<TracedFrame> ReadFramesFile(const std::string& path);
