// Links into a program whose one graphics back end is OpenGL (spritebench-gl).
#include "platform/graphics_backend.h"

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != GraphicsDriver::OpenGL) ThrowBackendNotCarried(driver, GraphicsDriver::OpenGL);
    return OpenOpenGLBackend(title, width, height);
}
