// QueryRendererInfo: the renderer a benchmark run would draw on, found the way the run finds it: the
// benchmark's window and driver opened through the same back end selection, asked, and closed.
// ProbePresents: how that driver's presents pace empty frames.
#include "results/system/renderer_query.h"

#include <algorithm>

#include "platform/desktop_platform.h"
#include "platform/graphics_backend.h"
#include "platform/services/steady_clock.h"

namespace {

// The benchmark's own window size: some drivers pick their path by the surface they are given.
constexpr int QUERY_WINDOW_WIDTH = 800;
constexpr int QUERY_WINDOW_HEIGHT = 600;

// The probe: frames left out while the swap chain fills, each half's length, and a bound on the frames
// of a half for a present that returns at once. A half goes on past its length until it has intervals
// enough to judge with some to spare (at 24 Hz, 40 take 1.7 s), for at most LONGEST_HALF_NS.
constexpr int WARM_UP_FRAMES = 5;
constexpr std::uint64_t HALF_NS = 500'000'000;
constexpr std::uint64_t LONGEST_HALF_NS = 2'500'000'000;
constexpr std::size_t FEWEST_A_HALF = PACING_FEWEST_INTERVALS + 10;
constexpr std::size_t MOST_FRAMES_A_HALF = 20000;
// The wait after each present in the second half, as a share of the first half's median interval,
// within bounds that keep it measurable and below any refresh interval.
constexpr double SPIN_SHARE = 1.0 / 3;
constexpr double LEAST_SPIN_MS = 0.2;
constexpr double MOST_SPIN_MS = 15;

double MedianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

}  // namespace

RendererInfo QueryRendererInfo(GraphicsDriver driver) {
    // The backend closes its driver before the window whose surface it uses.
    const GraphicsBackend backend =
        OpenGraphicsBackend(driver, WINDOW_TITLE, QUERY_WINDOW_WIDTH, QUERY_WINDOW_HEIGHT);
    return backend.driver->Describe();
}

PresentProbe ProbePresents(GraphicsDriver driver) {
    const GraphicsBackend backend =
        OpenGraphicsBackend(driver, WINDOW_TITLE, QUERY_WINDOW_WIDTH, QUERY_WINDOW_HEIGHT);
    // A frame as the body's frame goes, with nothing drawn: the window's messages, Clear, Present.
    auto frame = [&backend] {
        backend.window->KeyDown(KEY_ESCAPE);
        backend.driver->Clear();
        backend.driver->Present();
        return SteadyNanoseconds();
    };
    for (int i = 0; i < WARM_UP_FRAMES; ++i) frame();
    PresentProbe probe;
    auto half = [&frame](std::vector<double>& intervals, std::uint64_t spinNs) {
        intervals.reserve(MOST_FRAMES_A_HALF);
        auto spin = [spinNs](std::uint64_t from) {
            while (SteadyNanoseconds() - from < spinNs) {
            }
        };
        const std::uint64_t start = frame();
        spin(start);
        for (std::uint64_t last = start; (last - start < HALF_NS || intervals.size() < FEWEST_A_HALF) &&
                                         last - start < LONGEST_HALF_NS &&
                                         intervals.size() < MOST_FRAMES_A_HALF;) {
            const std::uint64_t now = frame();
            intervals.push_back(static_cast<double>(now - last) / 1e6);
            last = now;
            spin(now);
        }
    };
    half(probe.freeMs, 0);
    probe.spinMs = std::clamp(MedianOf(probe.freeMs) * SPIN_SHARE, LEAST_SPIN_MS, MOST_SPIN_MS);
    half(probe.spunMs, static_cast<std::uint64_t>(probe.spinMs * 1e6));
    return probe;
}
