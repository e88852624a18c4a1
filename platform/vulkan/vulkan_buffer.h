// A buffer with its own memory, by default host-visible and mapped for its whole life: vertex rings,
// the weight table, uploads and read-backs; or in memory of other properties, mapped only where it is
// host-visible (the quad index buffer, device-local). Few and long-lived, so each has a memory
// allocation of its own.
#pragma once

#include <cstddef>

#include "platform/vulkan/vulkan_device.h"

class VulkanBuffer {
public:
    VulkanBuffer() = default;
    // Throws PlatformError naming the failed call.
    VulkanBuffer(const VulkanDevice& device, VkDeviceSize size, VkBufferUsageFlags usage,
                 VkMemoryPropertyFlags memory = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    ~VulkanBuffer();
    VulkanBuffer(VulkanBuffer&& other) noexcept;
    VulkanBuffer& operator=(VulkanBuffer&& other) noexcept;
    VulkanBuffer(const VulkanBuffer&) = delete;
    VulkanBuffer& operator=(const VulkanBuffer&) = delete;

    VkBuffer Handle() const { return buffer_; }
    VkDeviceSize Size() const { return size_; }
    void* Mapped() const { return mapped_; }

private:
    void Release();

    VkDevice device_ = VK_NULL_HANDLE;
    VkBuffer buffer_ = VK_NULL_HANDLE;
    VkDeviceMemory memory_ = VK_NULL_HANDLE;
    VkDeviceSize size_ = 0;
    void* mapped_ = nullptr;
};
