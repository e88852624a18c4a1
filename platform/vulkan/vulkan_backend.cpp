// The Vulkan back end: a plain desktop window (X11 or Win32) with a Vulkan swap chain on it.
#include "platform/graphics_backend.h"
#include "platform/vulkan/vulkan_driver.h"

GraphicsBackend OpenVulkanBackend(const char* title, int width, int height) {
    GraphicsBackend backend;
    backend.window = OpenDesktopWindow(title, width, height);
    backend.driver = CreateVulkanDriver(*backend.window, width, height);
    return backend;
}
