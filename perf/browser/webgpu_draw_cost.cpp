// spritebench-webgpu's cost per draw in the browser: frames of N quads drawn by the WebGPU driver (one
// draw each, as the benchmark draws them, at most two frames in flight), zero-area and 16 x 16; prints
// the medians per quad of the whole frame and of the quads' recording alone (the WebAssembly and
// JavaScript side of a draw: the frame waits for the device only where it opens). A developer's tool,
// run in a page (run_test_page.js prints what it prints): never a test.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "perf/browser/draw_cost_quads.h"
#include "platform/graphics_backend.h"
#include "platform/web/browser_page.h"

namespace {

constexpr int QUADS = 5000;
constexpr int FRAMES = 50;
constexpr int WARM_UP_FRAMES = 10;

}  // namespace

int main() {
    GraphicsBackend backend = OpenWebGPUBackend("webgpu-draw-cost", 800, 600);
    RenderDriver& driver = *backend.driver;
    RgbaImage image;
    image.width = 16;
    image.height = 16;
    image.pixels.assign(16 * 16 * 4, 200);
    const int texture = driver.CreateTexture(image);
    std::printf("%s on %s, %d quads a frame, medians of %d frames\n", driver.Describe().api.c_str(),
                driver.Describe().renderer.c_str(), QUADS, FRAMES - WARM_UP_FRAMES);
    for (const float size : {0.0f, 16.0f}) {
        std::vector<double> frames, recording;
        for (int frame = 0; frame < FRAMES; ++frame) {
            const double begun = emscripten_get_now();
            driver.Clear();
            const double opened = emscripten_get_now();
            for (int i = 0; i < QUADS; ++i)
                driver.DrawQuad(texture, QuadAt(i, size), Rgb8{255, 255, 255}, BLEND_MASK);
            const double recorded = emscripten_get_now();
            driver.Present();
            if (frame < WARM_UP_FRAMES) continue;
            frames.push_back(emscripten_get_now() - begun);
            recording.push_back(recorded - opened);
        }
        std::printf("%2.0f x %-2.0f quads: %.2f us a quad a frame, of it %.3f us recording\n", size, size,
                    Median(frames) * 1000 / QUADS, Median(recording) * 1000 / QUADS);
    }
    TellPageRunEnded(0);
    return 0;
}
