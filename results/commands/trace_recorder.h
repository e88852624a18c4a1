// The frame recorder of a traced run: stamps each of the body's points with the steady clock, keeps
// the frames in memory (nothing is written while the body runs), and takes the device's times for the
// frames as the driver hands them over.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "bench/frame_recorder.h"
#include "platform/gfx2d/frame_timing.h"
#include "results/core/frames_file.h"

class TraceRecorder final : public FrameRecorder {
public:
    // Appends the device times the driver has for frames since the last call (RenderDriver's
    // CollectFrameTimes); empty where the device times nothing.
    using DeviceTimes = std::function<void(std::vector<DeviceFrameTime>& into)>;
    using Clock = std::uint64_t (*)();
    // Whether the present just returned showed the frame (RenderDriver::LastPresentShown); empty:
    // every frame counts as shown.
    using Shown = std::function<bool()>;

    explicit TraceRecorder(DeviceTimes deviceTimes, Clock clock = nullptr, Shown shown = {});

    void FrameStarted(std::int32_t sequence, std::int32_t stage, std::int32_t sprites) override;
    void SpritesSubmitted() override;
    void PresentCalled(std::int32_t frameRate) override;
    void PresentReturned() override;

    // Every frame heard, stamps from the first frame's start, each with its device time where the
    // device gave one; collects what the device has by now. Frame f of the body is the driver's frame
    // f: timing starts with the graphics, before the first frame.
    std::vector<TracedFrame> Frames();

private:
    struct Heard {
        std::int32_t sequence, stage, sprites, frameRate;
        std::uint64_t stamps[4];
        bool shown;
    };
    std::uint64_t Now() const { return clock_(); }

    DeviceTimes deviceTimes_;
    Clock clock_;
    Shown shown_;
    std::vector<Heard> heard_;
    std::vector<DeviceFrameTime> device_;
};
