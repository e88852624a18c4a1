// The rendering scenes' back end for OpenGL builds: the desktop window's GL context and the GL driver.
#include "tests/render/driver_under_test.h"

#include <utility>

#include "platform/gl/gl_driver.h"
#include "platform/platform.h"

DriverUnderTest OpenDriverUnderTest(int width, int height) {
    DriverUnderTest under;
    auto window = OpenGlWindow("spritebench rendering tests", width, height);
    under.driver = CreateOpenGLDriver(window->Gl());
    under.window = std::move(window);
    return under;
}
