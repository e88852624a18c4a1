// The Direct3D 9 back end: a plain Win32 window with a Direct3D 9 device on it.
#include "platform/d3d9/d3d9_driver.h"
#include "platform/graphics_backend.h"

GraphicsBackend OpenDirect3D9Backend(const char* title, int width, int height) {
    GraphicsBackend backend;
    backend.window = OpenDesktopWindow(title, width, height);
    backend.driver = CreateDirect3D9Driver(*backend.window);
    return backend;
}
