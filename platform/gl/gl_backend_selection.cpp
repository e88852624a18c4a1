// Links into a program whose one graphics back end is OpenGL (spritebench-gl).
#include <string>

#include "platform/graphics_backend.h"
#include "platform/platform_error.h"

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != GraphicsDriver::OpenGL) {
        throw PlatformError(std::string("this program has no ") + GraphicsDriverName(driver) +
                            " driver: it is built with OpenGL only");
    }
    return OpenOpenGLBackend(title, width, height);
}
