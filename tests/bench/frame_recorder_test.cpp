// The body's frame hook: a recorder hears each frame's sequence, stage, sprites and measured rate at
// the points named in frame_recorder.h, and a run with a recorder makes exactly the platform calls of
// a run without one. The expected frames come from the hand-worked virtual clock of whole_run_test.cpp:
// a sprite costs 100 us (200 us with its collision test), so a ramp frame drawing 100 (j - 1) sprites
// measures (j - 1) * 10 ms (20 ms in the collision stages), at least 1 ms.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bench/benchmark.h"
#include "tests/support/counting_busy_loop.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"

namespace {

struct HeardFrame {
    std::int32_t sequence, stage, sprites, frameRate;
    bool operator==(const HeardFrame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const HeardFrame& f) {
    return out << "{sequence " << f.sequence << ", stage " << f.stage << ", sprites " << f.sprites
               << ", rate " << f.frameRate << "}";
}

enum class Point { Started, Submitted, PresentCalled, PresentReturned };

// Keeps what it hears and, for each point, how many platform calls had been made by then.
class ListeningRecorder final : public FrameRecorder {
public:
    explicit ListeningRecorder(const RecordingPlatform& platform) : platform_(platform) {}

    void FrameStarted(std::int32_t sequence, std::int32_t stage, std::int32_t sprites) override {
        frames.push_back({sequence, stage, sprites, -1});
        Mark(Point::Started);
    }
    void SpritesSubmitted() override { Mark(Point::Submitted); }
    void PresentCalled(std::int32_t frameRate) override {
        frames.back().frameRate = frameRate;
        Mark(Point::PresentCalled);
    }
    void PresentReturned() override { Mark(Point::PresentReturned); }

    std::vector<HeardFrame> frames;
    std::vector<std::pair<Point, std::size_t>> points;

private:
    void Mark(Point point) { points.emplace_back(point, platform_.calls.size()); }
    const RecordingPlatform& platform_;
};

void CostLikeTheWholeRunTest(RecordingPlatform& platform) {
    platform.costMicros[int(CallKind::DrawImage)] = 100;
    platform.costMicros[int(CallKind::ImagesCollide)] = 100;
    platform.costMicros[int(CallKind::DrawString)] = 5000;
    platform.streamFolder = ScratchFolder().string();
}

// Every frame of one sequence on that clock: 20 ramps of 8 frames, then 4 collision ramps of 7; each
// ramp's last frame also ends its cool-down, so no frame draws in an odd stage.
std::vector<HeardFrame> HandWorkedSequence(std::int32_t sequence) {
    const std::int32_t rampRates[] = {1000, 100, 50, 33, 25, 20, 16, 14};  // 1000 / (10 (j - 1)) ms
    const std::int32_t collisionRates[] = {1000, 50, 25, 16, 12, 10, 8};   // 1000 / (20 (j - 1)) ms
    std::vector<HeardFrame> frames;
    for (std::int32_t stage = 0; stage < 48; stage += 2) {
        const bool collision = stage >= 40;
        const int count = collision ? 7 : 8;
        for (int j = 0; j < count; ++j)
            frames.push_back({sequence, stage, 100 * j, collision ? collisionRates[j] : rampRates[j]});
    }
    return frames;
}

TEST(FrameRecorder, HearsEveryFrameOfAWholeRunAsTheBodyRanIt) {
    RecordingPlatform platform;
    CostLikeTheWholeRunTest(platform);
    platform.recordCalls = false;
    ListeningRecorder recorder(platform);
    RunBenchmark(platform, GraphicsDriver::OpenGL, "TestData_OpenGL.txt", &recorder);
    std::vector<HeardFrame> expected = HandWorkedSequence(1);
    const std::vector<HeardFrame> second = HandWorkedSequence(2);
    expected.insert(expected.end(), second.begin(), second.end());
    ASSERT_EQ(recorder.frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(recorder.frames[i], expected[i]) << "frame " << i;
    EXPECT_EQ(recorder.points.size(), 4 * expected.size());
}

TEST(FrameRecorder, AWholeRunMakesTheSamePlatformCallsWithAndWithoutARecorder) {
    std::uint64_t digests[2] = {};
    std::int64_t calls[2] = {};
    for (int traced = 0; traced < 2; ++traced) {
        RecordingPlatform platform;
        CostLikeTheWholeRunTest(platform);
        platform.recordCalls = false;
        busyLoopCalls = 0;
        ListeningRecorder recorder(platform);
        RunBenchmark(platform, GraphicsDriver::Vulkan, "TestData_Vulkan.txt", traced ? &recorder : nullptr);
        digests[traced] = platform.callDigest;
        for (std::int64_t count : platform.counts) calls[traced] += count;
        EXPECT_EQ(busyLoopCalls, 64400);  // sequence 2's sprites, with or without a recorder
    }
    EXPECT_GT(calls[0], 1000000);  // a whole run: both sequences, every sprite
    EXPECT_EQ(calls[1], calls[0]);
    EXPECT_EQ(digests[1], digests[0]);
}

TEST(FrameRecorder, EachPointFallsBetweenTheCallsItNames) {
    RecordingPlatform platform;
    CostLikeTheWholeRunTest(platform);
    platform.escapeScript = [](std::int64_t poll) { return poll == 2; };  // 3 frames, then all of sequence 2
    ListeningRecorder recorder(platform);
    RunBenchmark(platform, GraphicsDriver::OpenGL, "r.txt", &recorder);
    const std::vector<PlatformCall>& c = platform.calls;
    ASSERT_EQ(recorder.points.size(), 4 * (3 + 188));
    for (std::size_t k = 0; k < recorder.points.size(); ++k) {
        const auto [point, made] = recorder.points[k];
        ASSERT_EQ(point, static_cast<Point>(k % 4)) << "point " << k;
        ASSERT_GT(made, 0u);
        ASSERT_LT(made, c.size());
        const CallKind before = c[made - 1].kind, after = c[made].kind;
        const HeardFrame& frame = recorder.frames[k / 4];
        switch (point) {
            case Point::Started:  // the frame's first call is Cls
                EXPECT_EQ(after, CallKind::Cls) << "frame " << k / 4;
                break;
            case Point::Submitted:  // after the last sprite's call, before the measurement's clock
                EXPECT_EQ(after, CallKind::Millisecs) << "frame " << k / 4;
                if (frame.sprites == 0)
                    EXPECT_EQ(before, CallKind::Cls);
                else
                    EXPECT_TRUE(before == CallKind::DrawImage || before == CallKind::ImagesCollide);
                break;
            case Point::PresentCalled:  // after the stamp, just before Flip
                EXPECT_EQ(before, CallKind::Millisecs);
                EXPECT_EQ(after, CallKind::Flip);
                break;
            case Point::PresentReturned:  // just after Flip, before the key poll
                EXPECT_EQ(before, CallKind::Flip);
                EXPECT_EQ(after, CallKind::KeyDown);
                break;
        }
    }
    // Sprites drawn between the frame's first two points are the sprites it says it draws.
    for (std::size_t f = 0; f < recorder.frames.size(); ++f) {
        std::int32_t drawn = 0;
        for (std::size_t at = recorder.points[4 * f].second; at < recorder.points[4 * f + 1].second; ++at)
            drawn += c[at].kind == CallKind::DrawImage;
        EXPECT_EQ(drawn, recorder.frames[f].sprites) << "frame " << f;
    }
}

}  // namespace
