// Vulkan as the back end sees it: the entry points (volk, loaded when the program starts), the names
// of results for messages, and the system's part (the loader library and the window's surface:
// vulkan_xlib.cpp, vulkan_win32.cpp).
#pragma once

#include <volk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "platform/window/window.h"

// "VK_ERROR_DEVICE_LOST", or the number for a result this header does not know.
std::string VkResultName(VkResult result);

// "<call> failed: <result>", the words of every failing call.
PlatformError VulkanCallError(const char* call, VkResult result);

// Throws VulkanCallError unless the call succeeded (VK_SUCCESS or another non-negative result).
inline void CheckVulkan(VkResult result, const char* call) {
    if (result < 0) throw VulkanCallError(call, result);
}

// For waits, whose other non-negative answers (VK_TIMEOUT) are failures too.
inline void CheckVulkanDone(VkResult result, const char* call) {
    if (result != VK_SUCCESS) throw VulkanCallError(call, result);
}

// The items of a Vulkan enumeration (count first, then the items), through a callable that takes the
// count's and the items' pointers as the enumeration does. Throws VulkanCallError naming `call`.
template <typename T, typename Enumerate>
std::vector<T> VulkanList(const char* call, Enumerate enumerate) {
    std::uint32_t count = 0;
    CheckVulkan(enumerate(&count, nullptr), call);
    std::vector<T> items(count);
    if (count > 0) CheckVulkan(enumerate(&count, items.data()), call);
    items.resize(count);
    return items;
}

// Points volk's global entry points at the system's Vulkan loader, which is opened once per process.
// The instance and device made next load their entry points through it. Throws PlatformError saying
// which library is missing or broken.
void LoadVulkan();

// The instance extension the window's surface needs (VK_KHR_xlib_surface, VK_KHR_win32_surface).
const char* VulkanSurfaceExtension();

// A surface on the program's window; the window must outlive it. Throws PlatformError.
VkSurfaceKHR CreateVulkanSurface(VkInstance instance, Window& window);

// Implemented per system: the loader's vkGetInstanceProcAddr, or nullptr with the reason in whyNot.
PFN_vkGetInstanceProcAddr OpenVulkanLoader(std::string& whyNot);

// The LUID of the adapter the program's other back ends take (on Windows DXGI's high-performance
// adapter, HighPart in the upper 32 bits); nullopt elsewhere or where it is not known.
std::optional<std::uint64_t> VulkanPreferredDeviceLuid();
