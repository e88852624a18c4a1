// Links into a program whose one graphics back end is Direct3D 11 (spritebench-d3d11).
#include "platform/graphics_backend.h"

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != GraphicsDriver::Direct3D11) ThrowBackendNotCarried(driver, GraphicsDriver::Direct3D11);
    return OpenDirect3D11Backend(title, width, height);
}
