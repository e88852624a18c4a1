// spritebench_bare_window: the benchmark's window and a back end's driver doing nothing but clearing
// and presenting, for a given time; the baseline that perf/scripts/measure_memory.sh holds a program's
// resident memory against (window, graphics API, driver set-up and its swap chain, no sprites).
//   spritebench_bare_window [--api gl|vulkan|d3d9|d3d11|d3d12] [--seconds N]
// A developer tool: not part of the deliverables.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend_table.h"
#include "platform/desktop_platform.h"
#include "platform/graphics_backend.h"
#include "platform/platform_error.h"

int main(int argc, char** argv) {
    const BackendRow* backend = &Backend(GraphicsDriver::OpenGL);
    double seconds = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--api" && BackendByToken(argv[i + 1]) != nullptr) {
            backend = BackendByToken(argv[i + 1]);
        } else if (name == "--seconds" && std::atof(argv[i + 1]) > 0) {
            seconds = std::atof(argv[i + 1]);
        } else {
            std::fprintf(stderr,
                         "usage: spritebench_bare_window [--api gl|vulkan|d3d9|d3d11|d3d12] [--seconds N]\n");
            return 2;
        }
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: spritebench_bare_window [--api gl|vulkan|d3d9|d3d11|d3d12] [--seconds N]\n");
        return 2;
    }
    try {
        GraphicsBackend graphics = OpenGraphicsBackend(backend->driver, WINDOW_TITLE, 800, 600);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        long frames = 0;
        while (std::chrono::steady_clock::now() < end) {
            graphics.driver->Clear();
            graphics.driver->Present();
            graphics.window->KeyDown(KEY_ESCAPE);  // the messages a program's frame loop handles
            ++frames;
        }
        std::printf("%s: %ld frames in %.0f s\n", backend->name, frames, seconds);
        return 0;
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "spritebench_bare_window: %s\n", error.what());
        return 1;
    }
}
