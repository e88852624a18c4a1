// The real body on the recording platform, both sequences, with a virtual clock whose frame time
// grows with the sprite count. The thresholds below are worked out by hand from that clock:
//
// A sprite costs 100 us (a collision test another 100 us); the overlay's six texts cost 5 ms each but
// lie outside the measured interval. A ramp frame j (j = 1, 2, ...) draws 100 (j - 1) sprites, so
// outside the collision stages it measures (j - 1) * 10 ms: rates 1000 (0 sprites, 1 ms minimum),
// 100, 50, 33, 25, 20, 16, 14 for j = 1..8. The five-frame averages after frames 5, 6 and 7 are
// (1000 + 100 + 50 + 33 + 25) / 5 = 241, (100 + 50 + 33 + 25 + 20) / 5 = 45 and
// (50 + 33 + 25 + 20 + 16) / 5 = 28. Frame 7 reads 45 (< 50): results50 = 700, the count after its
// increment. Frame 8 reads 28 (< 30): results30 = 800, and 800 - 1000 < 0 ends the cool-down in the
// same frame, so every ramp takes 8 frames.
// In the collision stages a sprite costs 200 us: rates 1000, 50, 25, 16, 12, 10 for j = 1..6, and the
// average after frame 6 is (50 + 25 + 16 + 12 + 10) / 5 = 22: frame 7 crosses 30 and 50 at once, so
// results30 = 700 and results50 stays 0; 7 frames per collision ramp.
// A sequence is 20 * 8 + 4 * 7 = 188 frames and draws 20 * 2800 + 4 * 2100 = 64,400 sprites.
#include <gtest/gtest.h>

#include "bench/benchmark.h"
#include "tests/support/counting_busy_loop.h"
#include "tests/support/recording_platform.h"
#include "tests/bench/report_lines.h"
#include "tests/support/test_files.h"

namespace {

constexpr std::int64_t FRAMES_PER_SEQUENCE = 188;
constexpr std::int64_t SPRITES_PER_SEQUENCE = 64400;
constexpr std::int64_t COLLISION_SPRITES_PER_SEQUENCE = 8400;

const std::vector<std::string> FULL_ROWS = {
    "|16->32  | 50 fps   |      700 |      700 |      700 |      700 |      700 |",
    "|16->32  | 30 fps   |      800 |      800 |      800 |      800 |      800 |",
    "|16->64  | 50 fps   |      700 |      700 |      700 |      700 |      700 |",
    "|16->64  | 30 fps   |      800 |      800 |      800 |      800 |      800 |",
    "|16->128 | 50 fps   |      700 |      700 |      700 |      700 |      700 |",
    "|16->128 | 30 fps   |      800 |      800 |      800 |      800 |      800 |",
    "|16->256 | 50 fps   |      700 |      700 |      700 |      700 |      700 |",
    "|16->256 | 30 fps   |      800 |      800 |      800 |      800 |      800 |",
    "| 50 fps            |        0 |        0 |        0 |        0 |          |",
    "| 30 fps            |      700 |      700 |      700 |      700 |          |",
};

struct BenchmarkRun {
    std::filesystem::path folder;
    RecordingPlatform platform;

    explicit BenchmarkRun(std::function<bool(std::int64_t)> escape = {}, bool recordCalls = false)
        : folder(ScratchFolder()) {
        platform.costMicros[int(CallKind::DrawImage)] = 100;
        platform.costMicros[int(CallKind::ImagesCollide)] = 100;
        platform.costMicros[int(CallKind::DrawString)] = 5000;
        // 2 s before the 32-bit millisecond clock wraps: the wrap falls inside sequence 1.
        platform.clockStartMs = 0xFFFFFFFFu - 2000u;
        platform.escapeScript = std::move(escape);
        platform.recordCalls = recordCalls;
        platform.streamFolder = folder.string();
        busyLoopCalls = 0;
        RunBenchmark(platform, GraphicsDriver::OpenGL, "TestData_OpenGL.txt");
    }

    std::string Report() const { return ReadBytes(folder / "TestData_OpenGL.txt"); }
};

TEST(WholeRun, BothSequencesThroughAll48StagesGiveTheHandWorkedTables) {
    BenchmarkRun run;
    using namespace report_lines;
    EXPECT_EQ(run.Report(), Bytes(Join({HeaderOne(), Tables(FULL_ROWS), HeaderTwo(), Tables(FULL_ROWS)})));
    const RecordingPlatform& p = run.platform;
    EXPECT_EQ(p.Count(CallKind::Flip), 2 * FRAMES_PER_SEQUENCE);
    EXPECT_EQ(p.Count(CallKind::Cls), 2 * FRAMES_PER_SEQUENCE);
    EXPECT_EQ(p.Count(CallKind::KeyDown), 2 * FRAMES_PER_SEQUENCE);
    EXPECT_EQ(p.Count(CallKind::DrawImage), 2 * SPRITES_PER_SEQUENCE);
    EXPECT_EQ(p.Count(CallKind::ImagesCollide), 2 * COLLISION_SPRITES_PER_SEQUENCE);
    EXPECT_EQ(p.Count(CallKind::DrawString), 6 * 2 * FRAMES_PER_SEQUENCE);
    EXPECT_EQ(busyLoopCalls, SPRITES_PER_SEQUENCE);  // every sprite of sequence 2, none of sequence 1
    EXPECT_EQ(p.Count(CallKind::WriteLine), 56);
    EXPECT_EQ(p.Count(CallKind::Close), 1);
}

TEST(WholeRun, StartUpOrderAndArguments) {
    RecordingPlatform platform;
    platform.streamFolder = ScratchFolder().string();
    platform.escapeScript = [](std::int64_t) { return true; };  // one frame per sequence
    busyLoopCalls = 0;
    RunBenchmark(platform, GraphicsDriver::Direct3D9, "TestData_DirectX9.txt");
    const auto& c = platform.calls;
    ASSERT_GE(c.size(), 5u);
    EXPECT_EQ(c[0], Call(CallKind::SetGraphicsDriver, {double(GraphicsDriver::Direct3D9), 2}));
    EXPECT_EQ(c[1], Call(CallKind::OpenGraphics, {800, 600, 0, 60, 0}));
    EXPECT_EQ(c[2], Call(CallKind::LoadImageFile, {1}, "QPlatTrans.png"));
    EXPECT_EQ(c[3], Call(CallKind::OpenWriteStream, {}, "TestData_DirectX9.txt"));
    EXPECT_EQ(c.back(), Call(CallKind::Close, {1 + 1}));  // the image is handle 1, the stream 2
}

TEST(WholeRun, FrameStepsInOrderAndTheStampIsTakenAfterTheOverlay) {
    RecordingPlatform platform;
    platform.streamFolder = ScratchFolder().string();
    platform.escapeScript = [](std::int64_t poll) { return poll >= 2; };  // 3 frames, then 1
    RunBenchmark(platform, GraphicsDriver::OpenGL, "r.txt");
    // The third frame of sequence 1 draws 200 sprites: its calls follow the second key poll.
    std::vector<CallKind> kinds;
    int polls = 0;
    for (const PlatformCall& call : platform.calls) {
        const bool stateSetter = call.kind == CallKind::Rand || call.kind == CallKind::SetScale ||
                                 call.kind == CallKind::SetRotation || call.kind == CallKind::SetColor ||
                                 call.kind == CallKind::SetBlend || call.kind == CallKind::StringWidth;
        if (polls == 2 && !stateSetter) kinds.push_back(call.kind);
        if (call.kind == CallKind::KeyDown && ++polls == 3) break;
    }
    std::vector<CallKind> expected = {CallKind::Cls};
    expected.insert(expected.end(), 200, CallKind::DrawImage);
    for (CallKind k : {CallKind::Millisecs, CallKind::DrawString, CallKind::DrawString, CallKind::DrawString,
                       CallKind::DrawString, CallKind::DrawString, CallKind::DrawString, CallKind::Millisecs,
                       CallKind::Flip, CallKind::KeyDown})
        expected.push_back(k);
    EXPECT_EQ(kinds, expected);
}

TEST(WholeRun, EscapeInSequence1EndsItButSequence2RunsInFull) {
    // Poll 9 is the 10th frame: the second frame of stage 2's ramp, after stage 0 recorded.
    BenchmarkRun run([](std::int64_t poll) { return poll == 9; });
    using namespace report_lines;
    std::vector<std::string> rows = ZERO_ROWS;
    rows[0] = "|16->32  | 50 fps   |      700 |        0 |        0 |        0 |        0 |";
    rows[1] = "|16->32  | 30 fps   |      800 |        0 |        0 |        0 |        0 |";
    EXPECT_EQ(run.Report(), Bytes(Join({HeaderOne(), Tables(rows), HeaderTwo(), Tables(FULL_ROWS)})));
    EXPECT_EQ(run.platform.Count(CallKind::Flip), 10 + FRAMES_PER_SEQUENCE);
    EXPECT_EQ(busyLoopCalls, SPRITES_PER_SEQUENCE);
}

TEST(WholeRun, EscapeHeldAcrossTheEndOfSequence1LeavesSequence2OneEmptyFrame) {
    // Held from the last frame of sequence 1 (poll 187) into the first of sequence 2.
    BenchmarkRun run([](std::int64_t poll) { return poll >= 187; });
    using namespace report_lines;
    EXPECT_EQ(run.Report(), Bytes(Join({HeaderOne(), Tables(FULL_ROWS), HeaderTwo(), Tables(ZERO_ROWS)})));
    EXPECT_EQ(run.platform.Count(CallKind::Flip), FRAMES_PER_SEQUENCE + 1);
    EXPECT_EQ(run.platform.Count(CallKind::DrawImage), SPRITES_PER_SEQUENCE);
    EXPECT_EQ(busyLoopCalls, 0);  // sequence 2's only frame draws nothing
}

TEST(WholeRun, Sequence2StartsWithTheSizeAndModeThatSequence1DrewLast) {
    // Stage 12's ramp is frames 49..56 (polls 48..55). Escape at poll 51 ends sequence 1 after frame
    // 52, which draws 300 sprites of "Masked - Coloured" at sizes up to 2; Escape again at poll 53
    // ends sequence 2 after two frames: the first draws nothing, the second 100 sprites of stage 0.
    BenchmarkRun run([](std::int64_t poll) { return poll == 51 || poll == 53; }, true);
    std::vector<std::string> captions;
    std::vector<int> spritesPerFrame{0};
    for (const PlatformCall& call : run.platform.calls) {
        if (call.kind == CallKind::DrawString && call.text.starts_with("Test "))
            captions.push_back(call.text);
        if (call.kind == CallKind::DrawImage) ++spritesPerFrame.back();
        if (call.kind == CallKind::KeyDown) spritesPerFrame.push_back(0);
    }
    ASSERT_EQ(captions.size(), 52u + 2u);
    EXPECT_EQ(spritesPerFrame[51], 300);
    EXPECT_EQ(captions[51], "Test 7 : sprites 16->64 : Masked - Coloured");
    EXPECT_EQ(captions[52], "Test 1 : sprites 16->64 : Masked - Coloured");  // kept across the reset
    EXPECT_EQ(spritesPerFrame[52], 0);
    EXPECT_EQ(captions[53], "Test 1 : sprites 16->32 : Masked - Plain");
    EXPECT_EQ(spritesPerFrame[53], 100);
}

TEST(WholeRun, EscapeReleasedBeforeThePollChangesNothing) {
    // A key the window reports as up (released, or cleared by a focus change) never ends a sequence.
    BenchmarkRun run([](std::int64_t) { return false; });
    EXPECT_EQ(run.platform.Count(CallKind::Flip), 2 * FRAMES_PER_SEQUENCE);
}

TEST(ElapsedMillisecs, WrapsWithTheClockAndNeverGoesBelowOne) {
    const std::tuple<std::int32_t, std::int32_t, std::int32_t> cases[] = {
        {105, 100, 5},
        {100, 100, 1},  // a 0 ms frame counts as 1 ms
        {2, -3, 5},     // across the 32-bit wrap
        {static_cast<std::int32_t>(0x80000002u), 0x7FFFFFFE, 4},
    };
    for (auto [now, stamp, elapsed] : cases) EXPECT_EQ(ElapsedMillisecs(now, stamp), elapsed);
}

}  // namespace
