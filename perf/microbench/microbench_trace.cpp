// The traced run's own cost per frame before any driver: the recorder's four points with the steady
// clock read at each, and its hand-over of device times (here none).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "results/commands/trace_recorder.h"

namespace {

void BM_TraceRecorderFrame(benchmark::State& state) {
    // A fresh recorder every 50,000 frames, outside the timing: its frames are reserved up to 65,536.
    auto fresh = [] { return std::make_unique<TraceRecorder>([](std::vector<DeviceFrameTime>&) {}); };
    std::unique_ptr<TraceRecorder> recorder = fresh();
    std::int64_t frames = 0;
    for (auto _ : state) {
        if (++frames % 50000 == 0) {
            state.PauseTiming();
            recorder = fresh();
            state.ResumeTiming();
        }
        recorder->FrameStarted(1, 0, 1000);
        recorder->SpritesSubmitted();
        recorder->PresentCalled(60);
        recorder->PresentReturned();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceRecorderFrame);

}  // namespace
