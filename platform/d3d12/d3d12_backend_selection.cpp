// Links into a program whose one graphics back end is Direct3D 12 (spritebench-d3d12).
#include "platform/graphics_backend.h"

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != GraphicsDriver::Direct3D12) ThrowBackendNotCarried(driver, GraphicsDriver::Direct3D12);
    return OpenDirect3D12Backend(title, width, height);
}
