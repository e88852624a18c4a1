/*
 * Builds the OpenGL driver on the window's own context; another driver is refused before the
 * window is even looked at.
 */
#include "platform/driver_factory.h"

#include "platform/gl_driver.h"
#include "platform/platform_error.h"

std::unique_ptr<RenderDriver> CreateRenderDriver(GraphicsDriver driver, Window& window) {
    if (driver != GraphicsDriver::OpenGL) throw PlatformError("the Direct3D 9 driver is only available on Windows");
    if (window.Gl() == nullptr) throw PlatformError("the window has no OpenGL context");
    return CreateOpenGLDriver(*window.Gl());
}
