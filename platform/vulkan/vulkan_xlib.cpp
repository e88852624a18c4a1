// What Linux gives the Vulkan back end: the loader library (libvulkan.so.1) and a surface on the
// program's X11 window (VK_KHR_xlib_surface, on the window's own display connection).
#include <dlfcn.h>

#include <cstdint>

#include "platform/vulkan/vulkan_api.h"
#include "platform/window/x11_include.h"

// Xlib's `Window` spelled as the window layer spells it (x11_include.h).
#define Window X11WindowId
#include <vulkan/vulkan_xlib.h>
#undef Window

PFN_vkGetInstanceProcAddr OpenVulkanLoader(std::string& whyNot) {
    // Kept loaded for the life of the process, as volk's own loader keeps it.
    void* library = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        whyNot = std::string("cannot load libvulkan.so.1") +
                 (error != nullptr ? std::string(" (") + error + ")" : "");
        return nullptr;
    }
    auto* proc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(library, "vkGetInstanceProcAddr"));
    if (proc == nullptr) whyNot = "libvulkan.so.1 has no vkGetInstanceProcAddr";
    return proc;
}

const char* VulkanSurfaceExtension() {
    return VK_KHR_XLIB_SURFACE_EXTENSION_NAME;
}

VkSurfaceKHR CreateVulkanSurface(VkInstance instance, Window& window) {
    auto* display = static_cast<Display*>(window.NativeDisplay());
    if (display == nullptr)
        throw PlatformError("cannot put a Vulkan surface on a window that has no X11 display connection");
    VkXlibSurfaceCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
    info.dpy = display;
    info.window = static_cast<X11WindowId>(reinterpret_cast<std::uintptr_t>(window.NativeHandle()));
    const auto create = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(
        vkGetInstanceProcAddr(instance, "vkCreateXlibSurfaceKHR"));
    if (create == nullptr) throw PlatformError("the Vulkan instance has no vkCreateXlibSurfaceKHR");
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    CheckVulkan(create(instance, &info, nullptr, &surface), "vkCreateXlibSurfaceKHR");
    return surface;
}

std::optional<std::uint64_t> VulkanPreferredDeviceLuid() {
    return std::nullopt;  // no LUIDs here: the device type decides
}
