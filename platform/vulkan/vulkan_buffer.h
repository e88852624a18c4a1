// A buffer with its own memory, host-visible and mapped for its whole life: vertex rings, the weight
// table, uploads and read-backs. Few and long-lived, so each has a memory allocation of its own.
#pragma once

#include <cstddef>

#include "platform/vulkan/vulkan_device.h"

class VulkanBuffer {
public:
    VulkanBuffer() = default;
    // Throws PlatformError naming the failed call.
    VulkanBuffer(const VulkanDevice& device, VkDeviceSize size, VkBufferUsageFlags usage);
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
