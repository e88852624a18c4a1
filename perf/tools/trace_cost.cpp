// spritebench_trace_cost: what tracing adds to a frame on a real driver. Frames of N quads in
// alternating blocks, untraced (the driver alone) and traced (the recorder's four points and the device
// timing every frame, as spritebench-results trace runs them), each block on a freshly opened driver;
// per arm the median over its blocks of the time per frame: wall, this thread's processor time and the
// whole process's (the driver's threads included), which a busy machine disturbs least. On OpenGL it
// also times the device timing's own calls where the driver makes them, on a timer of its own around
// the driver's frames: the query's end takes the frame's vertices with it (Mesa draws buffered
// immediate-mode quads before ending a query), work that the swap does otherwise.
//   spritebench_trace_cost [--api gl|vulkan|d3d9] [--sprites N] [--frames F] [--blocks B]
// A developer tool: not part of the deliverables.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "perf/common/measure_support.h"
#include "perf/common/perf_sprite.h"
#include "platform/backend_table.h"
#include "platform/desktop_platform.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_frame_timing.h"
#include "platform/graphics_backend.h"
#include "platform/platform_error.h"
#include "platform/services/steady_clock.h"
#include "platform/services/system.h"
#include "results/commands/trace_recorder.h"

namespace {

struct Block {
    double wallMs;             // per frame
    double processorMs;        // per frame, this thread
    double processMs;          // per frame, every thread of the process
    std::size_t timed;         // frames the device timed
    double timerCallsUs = -1;  // OpenGL: per frame, in the timer's own calls
};

Block RunBlock(const BackendRow& backend, int sprites, int frames, bool traced) {
    GraphicsBackend graphics = OpenGraphicsBackend(backend.driver, WINDOW_TITLE, 800, 600);
    RenderDriver& driver = *graphics.driver;
    const int texture = driver.CreateTexture(PerfSprite());
    // On OpenGL the timer is this tool's, at the driver's places, so that its calls can be timed.
    auto* glWindow = dynamic_cast<GlWindow*>(graphics.window.get());
    std::unique_ptr<FrameTimer> ownTimer =
        traced && glWindow ? StartFrameTimer(CreateGlTimestampSlots(glWindow->Gl())) : nullptr;
    const bool deviceTimed = traced && (ownTimer || driver.StartFrameTiming());
    std::uint64_t timerNs = 0;
    const auto timed = [&](auto call) {
        const std::uint64_t before = SteadyNanoseconds();
        call();
        timerNs += SteadyNanoseconds() - before;
    };
    TraceRecorder recorder([&](std::vector<DeviceFrameTime>& into) {
        if (ownTimer)
            timed([&] { ownTimer->Collect(into); });
        else if (deviceTimed)
            driver.CollectFrameTimes(into);
    });
    // Quads of the sprite's size across the middle of the window, as a ramp's smallest sprites are.
    std::vector<ScreenQuad> quads;
    const float w = static_cast<float>(PerfSprite().width), h = static_cast<float>(PerfSprite().height);
    for (int i = 0; i < sprites; ++i) {
        const float x = 250.0f + static_cast<float>(i * 37 % 300),
                    y = 250.0f + static_cast<float>(i * 53 % 100);
        quads.push_back(ScreenQuad{{{x, y, 0, 0}, {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y + h, 0, 1}}});
    }
    const auto frame = [&] {
        if (traced) recorder.FrameStarted(1, 0, sprites);
        if (ownTimer) timed([&] { ownTimer->FrameBegun(); });
        driver.Clear();
        for (const ScreenQuad& quad : quads) driver.DrawQuad(texture, quad, Rgb8{255, 255, 255}, BLEND_MASK);
        if (traced) {
            recorder.SpritesSubmitted();
            recorder.PresentCalled(60);
        }
        if (ownTimer) timed([&] { ownTimer->FrameEnded(); });
        driver.Present();
        if (traced) recorder.PresentReturned();
        graphics.window->KeyDown(KEY_ESCAPE);
    };
    for (int i = 0; i < 20; ++i) frame();  // shaders compiled, memory in place
    timerNs = 0;
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = ThreadProcessorSeconds();
    const std::clock_t startProcess = std::clock();
    for (int i = 0; i < frames; ++i) frame();
    const double cpu = ThreadProcessorSeconds() - startCpu;
    const double process = static_cast<double>(std::clock() - startProcess) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t timedFrames = 0;
    for (const TracedFrame& f : recorder.Frames()) timedFrames += f.deviceNs.has_value();
    return {1000 * wall / frames, 1000 * cpu / frames, 1000 * process / frames, timedFrames,
            ownTimer ? static_cast<double>(timerNs) / 1000 / frames : -1};
}

}  // namespace

int main(int argc, char** argv) {
    const BackendRow* backend = &Backend(GraphicsDriver::OpenGL);
    int sprites = 2000, frames = 300, blocks = 6;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (name == "--api" && value && BackendByToken(value)) {
            backend = BackendByToken(value);
        } else if ((name == "--sprites" || name == "--frames" || name == "--blocks") && value &&
                   std::atoi(value) > 0) {
            (name == "--sprites" ? sprites : name == "--frames" ? frames : blocks) = std::atoi(value);
        } else {
            std::fprintf(stderr,
                         "usage: spritebench_trace_cost [--api gl|vulkan|d3d9] [--sprites N] [--frames F] "
                         "[--blocks B]\n");
            return 2;
        }
    }
    try {
        std::vector<double> wall[2], processor[2], process[2], timerCalls;
        for (int b = 0; b < 2 * blocks; ++b) {
            const bool traced = b % 2 == 1;
            const Block block = RunBlock(*backend, sprites, frames, traced);
            wall[traced].push_back(block.wallMs);
            processor[traced].push_back(block.processorMs);
            process[traced].push_back(block.processMs);
            if (block.timerCallsUs >= 0) timerCalls.push_back(block.timerCallsUs);
            std::printf("block %2d %-9s %8.3f ms/frame wall %8.3f thread %8.3f process%s\n", b + 1,
                        traced ? "traced" : "untraced", block.wallMs, block.processorMs, block.processMs,
                        traced ? (", " + std::to_string(block.timed) + " frames device-timed").c_str() : "");
        }
        const double w0 = Median(wall[0]), w1 = Median(wall[1]), p0 = Median(processor[0]),
                     p1 = Median(processor[1]);
        std::printf("%s, %d quads a frame, %d frames a block, %d blocks each, load %s\n", backend->name,
                    sprites, frames, blocks, LoadAverage().c_str());
        std::printf("median wall      untraced %.3f ms, traced %.3f ms: %+.2f %%\n", w0, w1,
                    100 * (w1 / w0 - 1));
        std::printf("median thread    untraced %.3f ms, traced %.3f ms: %+.2f %%\n", p0, p1,
                    100 * (p1 / p0 - 1));
        const double c0 = Median(process[0]), c1 = Median(process[1]);
        std::printf("median process   untraced %.3f ms, traced %.3f ms: %+.2f %%\n", c0, c1,
                    100 * (c1 / c0 - 1));
        if (!timerCalls.empty())
            std::printf(
                "median time in the device timing's calls: %.2f us a frame (%.4f %% of the untraced "
                "frame)\n",
                Median(timerCalls), 100 * Median(timerCalls) / 1000 / w0);
        return 0;
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "spritebench_trace_cost: %s\n", error.what());
        return 1;
    }
}
