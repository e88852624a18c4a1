// The WebGPU back end: the page's canvas as the window, the WebGPU driver on its context.
#include "platform/graphics_backend.h"
#include "platform/webgpu/webgpu_driver.h"

GraphicsBackend OpenWebGPUBackend(const char* title, int width, int height) {
    GraphicsBackend backend;
    backend.window = OpenDesktopWindow(title, width, height);
    backend.driver =
        CreateWebGpuDriver(static_cast<const char*>(backend.window->NativeHandle()), width, height);
    return backend;
}
