// Links into a program that offers every back end of a Windows build (the results companion, which
// names either renderer): OpenGL and Direct3D 9.
#include "platform/graphics_backend.h"

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver == GraphicsDriver::Direct3D9) return OpenDirect3D9Backend(title, width, height);
    return OpenOpenGLBackend(title, width, height);
}
