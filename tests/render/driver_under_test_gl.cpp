// The rendering scenes' back end for OpenGL builds: the desktop window's GL context and the GL driver.
#include "tests/render/driver_under_test.h"

#include "platform/gl_driver.h"
#include "platform/platform.h"

DriverUnderTest OpenDriverUnderTest(int width, int height) {
    DriverUnderTest under;
    under.window = OpenDesktopWindow("spritebench rendering tests", width, height, GraphicsDriver::OpenGL);
    under.driver = CreateOpenGLDriver(*under.window->Gl());
    return under;
}
