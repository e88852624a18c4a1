// The traced run's recorder on the real body (the recording platform, a scripted clock and device):
// every frame the body ran, its points in order from the first frame's start, each device time on its
// own frame, and a frames file the strict reader takes back unchanged.
#include <gtest/gtest.h>

#include "bench/benchmark.h"
#include "results/commands/trace_recorder.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"

namespace {

// Each reading of the clock is 1000 ns after the one before, from 5,000,000.
std::uint64_t clockReadings = 0;
std::uint64_t ScriptedClock() {
    return 5'000'000 + 1000 * clockReadings++;
}

// A device two frames behind the frames heard, taking 7 (f + 1) ns for frame f.
struct ScriptedDevice {
    const TraceRecorder* recorder = nullptr;
    std::uint64_t handedOver = 0;
    std::uint64_t heard = 0;

    void HandOver(std::vector<DeviceFrameTime>& into, bool all) {
        const std::uint64_t upTo = all ? heard : (heard > 2 ? heard - 2 : 0);
        for (; handedOver < upTo; ++handedOver) into.push_back({handedOver, 7 * (handedOver + 1)});
    }
};

TEST(TraceRecorder, KeepsEveryFrameOfTheBodyWithItsPointsAndDeviceTimes) {
    RecordingPlatform platform;
    platform.recordCalls = false;
    platform.streamFolder = ScratchFolder().string();
    platform.costMicros[int(CallKind::DrawImage)] = 100;
    platform.costMicros[int(CallKind::ImagesCollide)] = 100;
    // Escape at the 30th key poll: sequence 1 ends after 30 frames, sequence 2 runs in full (188).
    platform.escapeScript = [](std::int64_t poll) { return poll == 29; };
    ScriptedDevice device;
    bool finalCollect = false;
    clockReadings = 0;
    TraceRecorder recorder([&](std::vector<DeviceFrameTime>& into) { device.HandOver(into, finalCollect); },
                           &ScriptedClock);
    struct Counting final : FrameRecorder {
        FrameRecorder& inner;
        ScriptedDevice& device;
        Counting(FrameRecorder& r, ScriptedDevice& d) : inner(r), device(d) {}
        void FrameStarted(std::int32_t q, std::int32_t s, std::int32_t n) override {
            ++device.heard;
            inner.FrameStarted(q, s, n);
        }
        void SpritesSubmitted() override { inner.SpritesSubmitted(); }
        void PresentCalled(std::int32_t rate) override { inner.PresentCalled(rate); }
        void PresentReturned() override { inner.PresentReturned(); }
    } counting(recorder, device);
    RunBenchmark(platform, GraphicsDriver::OpenGL, "r.txt", &counting);
    finalCollect = true;
    const std::vector<TracedFrame> frames = recorder.Frames();

    ASSERT_EQ(frames.size(), 30u + 188u);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const TracedFrame& t = frames[f];
        EXPECT_EQ(t.sequence, f < 30 ? 1 : 2) << f;
        // Four readings a frame, 1000 ns apart, from the first frame's start.
        EXPECT_EQ(t.startedNs, static_cast<std::int64_t>(4000 * f)) << f;
        EXPECT_EQ(t.submittedNs, t.startedNs + 1000);
        EXPECT_EQ(t.presentCalledNs, t.startedNs + 2000);
        EXPECT_EQ(t.presentReturnedNs, t.startedNs + 3000);
        EXPECT_EQ(t.deviceNs, std::optional<std::int64_t>(7 * static_cast<std::int64_t>(f + 1))) << f;
    }
    // The first frames of each sequence, as whole_run_test.cpp works them out: 0, 100, 200 sprites of
    // stage 0 at rates 1000, 100, 50.
    const std::int32_t rates[] = {1000, 100, 50};
    for (std::size_t first : {std::size_t{0}, std::size_t{30}})
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(frames[first + j].stage, 0);
            EXPECT_EQ(frames[first + j].sprites, static_cast<std::int32_t>(100 * j));
            EXPECT_EQ(frames[first + j].frameRate, rates[j]);
        }
    EXPECT_EQ(ParseFramesFile(FramesFileText(frames), "run-1.frames.csv"), frames);
}

TEST(TraceRecorder, AFrameLeftHalfWayKeepsItsPointsInOrder) {
    clockReadings = 0;
    TraceRecorder recorder(nullptr, &ScriptedClock);
    recorder.FrameStarted(1, 0, 0);
    recorder.SpritesSubmitted();
    recorder.PresentCalled(1000);
    recorder.PresentReturned();
    recorder.FrameStarted(1, 0, 100);
    recorder.SpritesSubmitted();  // then a fault in the stage step or the present
    const std::vector<TracedFrame> frames = recorder.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].startedNs, 4000);
    EXPECT_EQ(frames[1].submittedNs, 5000);
    EXPECT_EQ(frames[1].presentCalledNs, 5000);
    EXPECT_EQ(frames[1].presentReturnedNs, 5000);
    EXPECT_FALSE(frames[1].deviceNs);
    EXPECT_EQ(ParseFramesFile(FramesFileText(frames), "f.csv"), frames);
}

// The driver is asked once after each present returned whether it showed the frame; a frame that never
// reached its present is not taken for one that showed nothing.
TEST(TraceRecorder, EachFrameKeepsWhetherItsPresentShowedIt) {
    clockReadings = 0;
    int asked = 0;
    TraceRecorder recorder(nullptr, &ScriptedClock, [&asked] { return ++asked % 3 != 2; });
    for (int f = 0; f < 5; ++f) {
        recorder.FrameStarted(1, 0, 100 * f);
        recorder.SpritesSubmitted();
        recorder.PresentCalled(100);
        recorder.PresentReturned();
    }
    recorder.FrameStarted(1, 0, 500);
    const std::vector<TracedFrame> frames = recorder.Frames();
    EXPECT_EQ(asked, 5);
    std::vector<bool> shown;
    for (const TracedFrame& frame : frames) shown.push_back(frame.shown);
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, true, false, true}));
    EXPECT_EQ(ParseFramesFile(FramesFileText(frames), "f.csv"), frames);
}

}  // namespace
