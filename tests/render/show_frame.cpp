// A Windows program for the on-screen test: opens the benchmark's window on the driver named by its
// argument, shows a known frame, says "shown" on standard output and keeps presenting it until it
// sees Escape held, then exits with 0 (1 when Escape never comes within 30 s).
#include "platform/win32/windows_include.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/d3d9/d3d9_driver.h"
#include "platform/gl/gl_driver.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/graphics_backend.h"

namespace {

RgbaImage Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    RgbaImage image;
    image.width = 1;
    image.height = 1;
    image.pixels = {r, g, b, 255};
    return image;
}

ScreenQuad Quad(float x, float y, float w, float h) {
    return ScreenQuad{{{x, y, 0, 0}, {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y + h, 0, 1}}};
}

}  // namespace

int main(int argc, char** argv) {
    const bool useGl = argc > 1 && std::strcmp(argv[1], "gl") == 0;
    try {
        GraphicsBackend backend = useGl ? OpenOpenGLBackend("Tarnwick Application", 800, 600)
                                        : OpenDirect3D9Backend("Tarnwick Application", 800, 600);
        auto& window = backend.window;
        auto& driver = backend.driver;
        const int red = driver->CreateTexture(Solid(255, 0, 0));
        const int green = driver->CreateTexture(Solid(0, 255, 0));
        const int blue = driver->CreateTexture(Solid(0, 0, 255));
        constexpr Rgb8 white{255, 255, 255};

        bool announced = false;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 30000) {
            // The client area's corners and centre, so the test finds its position and size.
            driver->Clear();
            driver->DrawQuad(red, Quad(0, 0, 100, 100), white, BLEND_SOLID);
            driver->DrawQuad(green, Quad(700, 500, 100, 100), white, BLEND_SOLID);
            driver->DrawQuad(blue, Quad(350, 250, 100, 100), white, BLEND_SOLID);
            driver->Present();
            if (window->KeyDown(KEY_ESCAPE)) {
                driver.reset();
                return 0;
            }
            if (!announced) {
                std::printf("shown\n");
                std::fflush(stdout);
                announced = true;
            }
            Sleep(10);
        }
        std::fprintf(stderr, "show_frame: no Escape within 30 s\n");
        driver.reset();
        return 1;
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "show_frame: %s\n", error.what());
        return 2;
    }
}
