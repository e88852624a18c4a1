// What Windows gives the Vulkan back end: the loader library (vulkan-1.dll) and a surface on the
// program's Win32 window (VK_KHR_win32_surface).
#include "platform/win32/windows_include.h"

#include "platform/vulkan/vulkan_api.h"

#include "platform/dxgi/dxgi_adapters.h"

#include <vulkan/vulkan_win32.h>

PFN_vkGetInstanceProcAddr OpenVulkanLoader(std::string& whyNot) {
    // Kept loaded for the life of the process, as volk's own loader keeps it. From the system folder
    // only, as every other system DLL here (platform/win32/system_library.h): the Vulkan loader is
    // installed there by the GPU's driver or the Vulkan Runtime (as Khronos' loader documentation
    // describes its Windows installation), and a vulkan-1.dll beside the program or in the working
    // folder is never taken for it.
    HMODULE library = LoadLibraryExW(L"vulkan-1.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) {
        whyNot = "cannot load vulkan-1.dll (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // Through a plain function pointer type, as GetProcAddress returns one of its own.
    auto* proc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "vkGetInstanceProcAddr")));
    if (proc == nullptr) whyNot = "vulkan-1.dll has no vkGetInstanceProcAddr";
    return proc;
}

const char* VulkanSurfaceExtension() {
    return VK_KHR_WIN32_SURFACE_EXTENSION_NAME;
}

VkSurfaceKHR CreateVulkanSurface(VkInstance instance, Window& window) {
    VkWin32SurfaceCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR;
    info.hinstance = GetModuleHandleW(nullptr);
    info.hwnd = static_cast<HWND>(window.NativeHandle());
    const auto create = reinterpret_cast<PFN_vkCreateWin32SurfaceKHR>(
        vkGetInstanceProcAddr(instance, "vkCreateWin32SurfaceKHR"));
    if (create == nullptr) throw PlatformError("the Vulkan instance has no vkCreateWin32SurfaceKHR");
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    CheckVulkan(create(instance, &info, nullptr, &surface), "vkCreateWin32SurfaceKHR");
    return surface;
}

std::optional<std::uint64_t> VulkanPreferredDeviceLuid() {
    return HighPerformanceAdapterLuid();
}
