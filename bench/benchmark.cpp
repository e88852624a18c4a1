/*
 * Opens the window, image and report once, then runs two sequences that share one BenchState. Each
 * frame draws the current sprite count, lets StageStep set the next one, measures the time since
 * the previous stamp and passes the rate to AddSample, so a stage decision rests on earlier
 * frames' rates. A sequence ends when runState leaves RUN_RUNNING, and its tables are then
 * written.
 */
#include "bench/benchmark.h"

#include "bench/results_report.h"
#include "bench/sprite_workload.h"
#include "bench/stage_controller.h"
#include "bench/status_overlay.h"

namespace {

void RunFrame(Platform& platform, BenchState& state, Handle spriteImage, FrameRecorder* recorder) {
    const std::int32_t sprites = state.spriteCount;
    if (recorder) recorder->FrameStarted(state.testNumber, state.stage, sprites);
    platform.Cls();
    for (std::int32_t sprite = 1; sprite <= sprites; ++sprite)
        RunSpriteWorkload(platform, state, spriteImage);
    if (recorder) recorder->SpritesSubmitted();
    StageStep(state);

    // Integer division: 16 ms gives 62, and more than 1000 ms gives 0. The divisor is at least 1.
    const std::int32_t frameRate = 1000 / ElapsedMillisecs(platform.Millisecs(), state.frameStamp);

    // Everything from here to the stamp is outside the measured time.
    AddSample(state, frameRate);
    DrawStatusOverlay(platform, state, frameRate);

    state.frameStamp = platform.Millisecs();
    if (recorder) recorder->PresentCalled(frameRate);
    platform.Flip(0);
    if (recorder) recorder->PresentReturned();
    // Escape ends only the current sequence: its tables are still written, and after sequence 1
    // RunBenchmark goes on to sequence 2.
    if (platform.KeyDown(KEY_ESCAPE)) state.runState = RUN_ESCAPED;
}

void RunSequence(Platform& platform, BenchState& state, Handle spriteImage, Handle reportFile,
                 FrameRecorder* recorder) {
    WriteHeaderBlock(platform, reportFile, state.testNumber);
    ClearResults();
    ResetRunState(state, platform.Millisecs());
    do {
        RunFrame(platform, state, spriteImage, recorder);
    } while (state.runState == RUN_RUNNING);
    WriteResultTables(platform, reportFile);
}

}  // namespace

std::int32_t ElapsedMillisecs(std::int32_t now, std::int32_t stamp) {
    // Unsigned subtraction stays right when the clock wraps: from 2147483647 to -2147483648 is 1
    // ms.
    const auto elapsed =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(stamp));
    return elapsed < 1 ? 1 : elapsed;
}

void RunBenchmark(Platform& platform, GraphicsDriver driver, const char* reportFileName,
                  FrameRecorder* recorder) {
    platform.SetGraphicsDriver(driver, GRAPHICS_BACKBUFFER);
    platform.OpenGraphics(800, 600, 0, 60, 0);

    results30.fill(0);
    results50.fill(0);

    BenchState state;
    const Handle spriteImage = platform.LoadImageFile(SPRITE_IMAGE_FILE, IMAGE_MASKED);
    const Handle reportFile = platform.OpenWriteStream(reportFileName);

    for (std::int32_t testNumber = 1; testNumber <= 2; ++testNumber) {
        state.testNumber = testNumber;
        RunSequence(platform, state, spriteImage, reportFile, recorder);
    }
    platform.Close(reportFile);
}
