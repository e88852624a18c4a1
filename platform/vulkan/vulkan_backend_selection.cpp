// Links into a program whose one graphics back end is Vulkan (spritebench-vulkan).
#include "platform/graphics_backend.h"

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != GraphicsDriver::Vulkan) ThrowBackendNotCarried(driver, GraphicsDriver::Vulkan);
    return OpenVulkanBackend(title, width, height);
}
