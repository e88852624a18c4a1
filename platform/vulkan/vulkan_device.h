// The Vulkan objects that live as long as the driver: the instance (with an optional messenger for
// validation messages), the surface on the window, the chosen physical device and its one queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/vulkan/vulkan_api.h"
#include "platform/window/window.h"

// Receives each warning or error message of the validation layer (or of the loader) while the
// instance lives, as "<warning|error> [<message id>]: <text>"; for tests, which fail on them.
using VulkanMessageSink = std::function<void(const std::string& message)>;

// What a device offers that the driver chooses by.
struct VulkanDeviceChoice {
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    std::uint32_t queueFamily = 0;
    VkPhysicalDeviceProperties properties{};
    std::string driverName;  // VkPhysicalDeviceDriverProperties, where the device tells
    std::string driverInfo;
    bool dualSourceBlend = false;
    // VkPhysicalDeviceIDProperties: the LUID on Windows (low part first, as a LUID), where valid.
    bool luidValid = false;
    std::uint64_t luid = 0;  // HighPart in the upper 32 bits
};

// What the choice among devices that can serve the driver goes by.
struct VulkanDeviceCandidate {
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    bool luidValid = false;
    std::uint64_t luid = 0;
};

// The index of the device to take: the one whose LUID is `preferred` (the adapter every Windows back
// end takes), else the best by type (discrete GPU, integrated, virtual, CPU, other; the first of
// equals). `candidates` is not empty.
std::size_t PickVulkanDevice(const std::vector<VulkanDeviceCandidate>& candidates,
                             std::optional<std::uint64_t> preferred);

class VulkanDevice {
public:
    // Loads Vulkan (the system's loader: LoadVulkan), makes the instance and the window's surface, picks
    // a device (PickVulkanDevice with the system's VulkanPreferredDeviceLuid; one that cannot present to
    // the window is passed over) and makes the logical device with its queue. Throws PlatformError
    // naming what is missing.
    VulkanDevice(Window& window, VulkanMessageSink sink);
    ~VulkanDevice();
    VulkanDevice(const VulkanDevice&) = delete;
    VulkanDevice& operator=(const VulkanDevice&) = delete;

    VkInstance Instance() const { return instance_; }
    VkSurfaceKHR Surface() const { return surface_; }
    VkPhysicalDevice Physical() const { return choice_.physical; }
    VkDevice Device() const { return device_; }
    VkQueue Queue() const { return queue_; }
    std::uint32_t QueueFamily() const { return choice_.queueFamily; }
    const VulkanDeviceChoice& Choice() const { return choice_; }

    // A memory type among `allowed` (a memoryTypeBits mask) with all of `wanted`; throws when none.
    std::uint32_t MemoryType(std::uint32_t allowed, VkMemoryPropertyFlags wanted) const;

private:
    void CreateInstance();
    void CreateLogicalDevice();
    // Destroys what exists, in reverse order; also when the constructor fails half way.
    void Release();

    VulkanMessageSink sink_;
    VkInstance instance_ = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
    VkSurfaceKHR surface_ = VK_NULL_HANDLE;
    VulkanDeviceChoice choice_;
    VkPhysicalDeviceMemoryProperties memory_{};
    VkDevice device_ = VK_NULL_HANDLE;
    VkQueue queue_ = VK_NULL_HANDLE;
};

// "discrete GPU", "integrated GPU", "virtual GPU", "CPU" or "other".
const char* VulkanDeviceTypeName(VkPhysicalDeviceType type);

// "1.3.230" from a packed Vulkan version.
std::string VulkanVersionText(std::uint32_t version);
