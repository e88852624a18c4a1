// The rendering scenes' back end for the OpenGL driver's state-switching path: the same window and
// driver as driver_under_test_gl.cpp, with the dual-source blend program turned off.
#include <utility>

#include "platform/gl/gl_driver.h"
#include "platform/platform.h"
#include "tests/render/driver_under_test.h"

DriverUnderTest OpenDriverUnderTest(int width, int height) {
    DriverUnderTest under;
    auto window = OpenGlWindow("spritebench rendering tests (state switching)", width, height);
    under.driver = CreateOpenGLDriver(window->Gl(), StateSwitchingHooks());
    under.window = std::move(window);
    return under;
}
