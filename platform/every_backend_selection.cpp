// Links into a program that offers every back end of its build (the results companion, which names
// any renderer): OpenGL and Vulkan, and on Windows Direct3D 9, 11 and 12; the browser ones say they
// are not here.
#include <string>

#include "platform/graphics_backend.h"
#include "platform/platform_error.h"

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    switch (driver) {
        case GraphicsDriver::OpenGL:
            return OpenOpenGLBackend(title, width, height);
        case GraphicsDriver::Direct3D9:
            return OpenDirect3D9Backend(title, width, height);
        case GraphicsDriver::Vulkan:
            return OpenVulkanBackend(title, width, height);
        case GraphicsDriver::Direct3D11:
            return OpenDirect3D11Backend(title, width, height);
        case GraphicsDriver::Direct3D12:
            return OpenDirect3D12Backend(title, width, height);
        case GraphicsDriver::WebGL2:
            return OpenWebGL2Backend(title, width, height);
        case GraphicsDriver::WebGPU:
            return OpenWebGPUBackend(title, width, height);
    }
    throw PlatformError("no graphics driver number " + std::to_string(static_cast<int>(driver)));
}
