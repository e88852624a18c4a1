// The traced run's own process: the tool runs the benchmark body as the program of the chosen driver
// would, but in the folder it was started in (the trace's output folder, which holds the sprite and
// takes the program's report), with a frame recorder and the device timing its frames, then writes
// every frame to the file it was given.
#include "apps/run_program.h"
#include "bench/benchmark.h"
#include "platform/backend_table.h"
#include "platform/desktop_platform.h"
#include "results/commands/commands.h"
#include "results/commands/output.h"
#include "results/commands/trace_recorder.h"
#include "results/core/atomic_file.h"

namespace {

// The desktop platform with the device timing every frame from the moment the graphics open.
class TracedPlatform final : public DesktopPlatform {
public:
    void OpenGraphics(int width, int height, int depth, int hertz, int flags) override {
        DesktopPlatform::OpenGraphics(width, height, depth, hertz, flags);
        deviceTimed_ = Renderer()->StartFrameTiming();
    }
    void CollectFrameTimes(std::vector<DeviceFrameTime>& into) {
        if (deviceTimed_) Renderer()->CollectFrameTimes(into);
    }
    bool LastPresentShown() { return Renderer() == nullptr || Renderer()->LastPresentShown(); }

private:
    bool deviceTimed_ = false;
};

}  // namespace

int TraceChildCommand(GraphicsDriver driver, const std::string& framesFile) {
    const BackendRow& backend = Backend(driver);
    std::vector<TracedFrame> frames;
    const std::string fault = RunAsProgram([&backend, &frames, driver] {
        TracedPlatform platform;
        TraceRecorder recorder(
            [&platform](std::vector<DeviceFrameTime>& into) { platform.CollectFrameTimes(into); }, nullptr,
            [&platform] { return platform.LastPresentShown(); });
        // The frames heard, also when the run stops on a fault: its report keeps what it wrote too.
        try {
            RunBenchmark(platform, driver, backend.reportFile, &recorder);
        } catch (...) {
            frames = recorder.Frames();
            throw;
        }
        frames = recorder.Frames();
    });
    WriteFileAtomically(framesFile, FramesFileText(frames));
    if (fault.empty()) return 0;
    PrintFault(std::string(backend.program) + ": " + fault);
    return 1;
}
