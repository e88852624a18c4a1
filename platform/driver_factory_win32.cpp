/*
 * Direct3D 9 goes to its own factory without needing an OpenGL context; other driver values take
 * the OpenGL path.
 */
#include "platform/d3d9_driver.h"
#include "platform/driver_factory.h"
#include "platform/gl_driver.h"
#include "platform/platform_error.h"

std::unique_ptr<RenderDriver> CreateRenderDriver(GraphicsDriver driver, Window& window) {
    if (driver == GraphicsDriver::Direct3D9) return CreateDirect3D9Driver(window);
    if (window.Gl() == nullptr) throw PlatformError("the window has no OpenGL context");
    return CreateOpenGLDriver(*window.Gl());
}
