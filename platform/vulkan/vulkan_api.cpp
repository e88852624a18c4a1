// Loading Vulkan (the system's loader once per process), and the words for its results.
#include "platform/vulkan/vulkan_api.h"

#include <mutex>

std::string VkResultName(VkResult result) {
    switch (result) {
// The case label and the returned text come from one argument, so a name cannot drift from its
// value.
#define SPRITEBENCH_VK_RESULT(name) \
    case name:                      \
        return #name;
        SPRITEBENCH_VK_RESULT(VK_SUCCESS)
        SPRITEBENCH_VK_RESULT(VK_NOT_READY)
        SPRITEBENCH_VK_RESULT(VK_TIMEOUT)
        SPRITEBENCH_VK_RESULT(VK_EVENT_SET)
        SPRITEBENCH_VK_RESULT(VK_EVENT_RESET)
        SPRITEBENCH_VK_RESULT(VK_INCOMPLETE)
        SPRITEBENCH_VK_RESULT(VK_SUBOPTIMAL_KHR)
        SPRITEBENCH_VK_RESULT(VK_ERROR_OUT_OF_HOST_MEMORY)
        SPRITEBENCH_VK_RESULT(VK_ERROR_OUT_OF_DEVICE_MEMORY)
        SPRITEBENCH_VK_RESULT(VK_ERROR_INITIALIZATION_FAILED)
        SPRITEBENCH_VK_RESULT(VK_ERROR_DEVICE_LOST)
        SPRITEBENCH_VK_RESULT(VK_ERROR_MEMORY_MAP_FAILED)
        SPRITEBENCH_VK_RESULT(VK_ERROR_LAYER_NOT_PRESENT)
        SPRITEBENCH_VK_RESULT(VK_ERROR_EXTENSION_NOT_PRESENT)
        SPRITEBENCH_VK_RESULT(VK_ERROR_FEATURE_NOT_PRESENT)
        SPRITEBENCH_VK_RESULT(VK_ERROR_INCOMPATIBLE_DRIVER)
        SPRITEBENCH_VK_RESULT(VK_ERROR_TOO_MANY_OBJECTS)
        SPRITEBENCH_VK_RESULT(VK_ERROR_FORMAT_NOT_SUPPORTED)
        SPRITEBENCH_VK_RESULT(VK_ERROR_FRAGMENTED_POOL)
        SPRITEBENCH_VK_RESULT(VK_ERROR_UNKNOWN)
        SPRITEBENCH_VK_RESULT(VK_ERROR_OUT_OF_POOL_MEMORY)
        SPRITEBENCH_VK_RESULT(VK_ERROR_INVALID_EXTERNAL_HANDLE)
        SPRITEBENCH_VK_RESULT(VK_ERROR_FRAGMENTATION)
        SPRITEBENCH_VK_RESULT(VK_ERROR_SURFACE_LOST_KHR)
        SPRITEBENCH_VK_RESULT(VK_ERROR_NATIVE_WINDOW_IN_USE_KHR)
        SPRITEBENCH_VK_RESULT(VK_ERROR_OUT_OF_DATE_KHR)
        SPRITEBENCH_VK_RESULT(VK_ERROR_INCOMPATIBLE_DISPLAY_KHR)
        SPRITEBENCH_VK_RESULT(VK_ERROR_VALIDATION_FAILED_EXT)
#undef SPRITEBENCH_VK_RESULT
        default:
            // A result outside the list keeps its number, so the message still identifies it.
            return "VkResult " + std::to_string(static_cast<int>(result));
    }
}

PlatformError VulkanCallError(const char* call, VkResult result) {
    return PlatformError(std::string(call) + " failed: " + VkResultName(result));
}

void LoadVulkan() {
    static std::once_flag once;
    static PFN_vkGetInstanceProcAddr systemLoader = nullptr;
    static std::string failure;
    // The outcome, loader or failure text, stays in the statics, so later calls throw the same
    // words without searching again. The lambda stores the failure and leaves the throw to the
    // code below, because call_once counts a run that throws as not done and would repeat it.
    // Threads arriving during the first run wait until the statics are set.
    std::call_once(once, [] {
        std::string whyNot;
        systemLoader = OpenVulkanLoader(whyNot);
        if (systemLoader == nullptr) failure = "no Vulkan on this system: " + whyNot;
    });
    if (systemLoader == nullptr) throw PlatformError(failure);
    // Runs on every successful call, not just the first, and sets volk's global functions that
    // work without an instance.
    volkInitializeCustom(systemLoader);
    // VulkanDevice::CreateInstance calls both before it has an instance, so a library that opened
    // but lacks them is refused here, before a null pointer could be called.
    if (vkCreateInstance == nullptr || vkEnumerateInstanceExtensionProperties == nullptr)
        throw PlatformError("no Vulkan on this system: the Vulkan loader offers no vkCreateInstance");
}
