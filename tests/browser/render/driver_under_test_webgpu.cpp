// The rendering scenes' back end in the browser: the page's canvas and the WebGPU driver on it.
#include "tests/render/driver_under_test.h"

#include "platform/graphics_backend.h"

DriverUnderTest OpenDriverUnderTest(int width, int height) {
    GraphicsBackend backend = OpenWebGPUBackend("spritebench rendering tests", width, height);
    DriverUnderTest under;
    under.window = std::move(backend.window);
    under.driver = std::move(backend.driver);
    return under;
}
