// The Direct3D 12 back end: a plain Win32 window with a Direct3D 12 device and swap chain on it.
#include "platform/d3d12/d3d12_driver.h"
#include "platform/graphics_backend.h"

GraphicsBackend OpenDirect3D12Backend(const char* title, int width, int height) {
    GraphicsBackend backend;
    backend.window = OpenDesktopWindow(title, width, height);
    backend.driver = CreateDirect3D12Driver(*backend.window);
    return backend;
}
