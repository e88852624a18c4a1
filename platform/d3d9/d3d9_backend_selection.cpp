// Links into a program whose one graphics back end is Direct3D 9 (spritebench-d3d9).
#include "platform/graphics_backend.h"

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != GraphicsDriver::Direct3D9) ThrowBackendNotCarried(driver, GraphicsDriver::Direct3D9);
    return OpenDirect3D9Backend(title, width, height);
}
