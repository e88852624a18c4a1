// The traced run's own process: the tool runs the benchmark body as the program of the chosen driver
// would, in the tool's folder (its sprite beside it, the program's report written there), with a frame
// recorder and the device timing its frames, then writes every frame to the file it was given.
#include <exception>
#include <new>

#include "bench/benchmark.h"
#include "platform/backend_table.h"
#include "platform/desktop_platform.h"
#include "platform/platform_error.h"
#include "platform/services/system.h"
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

private:
    bool deviceTimed_ = false;
};

}  // namespace

int TraceChildCommand(GraphicsDriver driver, const std::string& framesFile) {
    const BackendRow& backend = Backend(driver);
    std::string fault;
    std::vector<TracedFrame> frames;
    try {
        ChangeToExecutableDirectory();
        TimerPeriodScope timerPeriod;
        TracedPlatform platform;
        TraceRecorder recorder(
            [&platform](std::vector<DeviceFrameTime>& into) { platform.CollectFrameTimes(into); });
        try {
            RunBenchmark(platform, driver, backend.reportFile, &recorder);
        } catch (const PlatformError& error) {
            fault = error.what();
        } catch (const std::bad_alloc&) {
            fault = "out of memory";
        }
        frames = recorder.Frames();
    } catch (const std::exception& error) {
        fault = error.what();
    }
    // The frames heard, also when the run stopped on a fault: its report keeps what it wrote too.
    WriteFileAtomically(framesFile, FramesFileText(frames));
    if (fault.empty()) return 0;
    PrintFault(std::string(backend.program) + ": " + fault);
    return 1;
}
