#include "results/commands/trace_recorder.h"

#include <algorithm>

#include "platform/services/steady_clock.h"

namespace {

// Frames a whole run takes on a slow machine, many times over: room enough that the lists never grow
// while the body runs.
constexpr std::size_t FRAMES_RESERVED = 1 << 16;

}  // namespace

TraceRecorder::TraceRecorder(DeviceTimes deviceTimes, Clock clock, Shown shown)
    : deviceTimes_(std::move(deviceTimes)),
      clock_(clock != nullptr ? clock : &SteadyNanoseconds),
      shown_(std::move(shown)) {
    heard_.reserve(FRAMES_RESERVED);
    device_.reserve(FRAMES_RESERVED);
}

void TraceRecorder::FrameStarted(std::int32_t sequence, std::int32_t stage, std::int32_t sprites) {
    const std::uint64_t now = Now();
    heard_.push_back({sequence, stage, sprites, 0, {now, now, now, now}, true});
}

void TraceRecorder::SpritesSubmitted() {
    heard_.back().stamps[1] = Now();
}

void TraceRecorder::PresentCalled(std::int32_t frameRate) {
    Heard& frame = heard_.back();
    frame.stamps[2] = Now();
    frame.frameRate = frameRate;
}

void TraceRecorder::PresentReturned() {
    heard_.back().stamps[3] = Now();
    if (shown_) heard_.back().shown = shown_();
    // Outside the frame's submit and present: what the driver has read back so far, without waiting.
    if (deviceTimes_) deviceTimes_(device_);
}

std::vector<TracedFrame> TraceRecorder::Frames() {
    if (deviceTimes_) deviceTimes_(device_);
    std::vector<TracedFrame> frames;
    frames.reserve(heard_.size());
    const std::uint64_t origin = heard_.empty() ? 0 : heard_.front().stamps[0];
    for (Heard h : heard_) {
        // A frame the body left half way (a fault) keeps its later points at the last one it reached.
        for (int k = 1; k < 4; ++k) h.stamps[k] = std::max(h.stamps[k], h.stamps[k - 1]);
        TracedFrame f;
        f.sequence = h.sequence;
        f.stage = h.stage;
        f.sprites = h.sprites;
        f.frameRate = h.frameRate;
        f.startedNs = static_cast<std::int64_t>(h.stamps[0] - origin);
        f.submittedNs = static_cast<std::int64_t>(h.stamps[1] - origin);
        f.presentCalledNs = static_cast<std::int64_t>(h.stamps[2] - origin);
        f.presentReturnedNs = static_cast<std::int64_t>(h.stamps[3] - origin);
        f.shown = h.shown;
        frames.push_back(f);
    }
    for (const DeviceFrameTime& time : device_)
        if (time.frame < frames.size())
            frames[time.frame].deviceNs = static_cast<std::int64_t>(time.nanoseconds);
    return frames;
}
