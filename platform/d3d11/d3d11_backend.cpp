// The Direct3D 11 back end: a plain Win32 window with a Direct3D 11 device and a DXGI swap chain on it.
#include "platform/d3d11/d3d11_driver.h"
#include "platform/graphics_backend.h"

GraphicsBackend OpenDirect3D11Backend(const char* title, int width, int height) {
    GraphicsBackend backend;
    backend.window = OpenDesktopWindow(title, width, height);
    backend.driver = CreateDirect3D11Driver(*backend.window);
    return backend;
}
