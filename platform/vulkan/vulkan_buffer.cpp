// Buffers with memory of their own: host-visible, coherent and persistently mapped unless asked otherwise.
#include "platform/vulkan/vulkan_buffer.h"

#include <utility>

// Makes the buffer first, because only an existing buffer can tell how much memory it needs and of
// which types; then allocates, binds at offset 0 and maps.
VulkanBuffer::VulkanBuffer(const VulkanDevice& device, VkDeviceSize size, VkBufferUsageFlags usage,
                           VkMemoryPropertyFlags memory)
    : device_(device.Device()), size_(size) {
    try {
        VkBufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
        info.size = size;
        info.usage = usage;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        CheckVulkan(vkCreateBuffer(device_, &info, nullptr, &buffer_), "vkCreateBuffer");
        VkMemoryRequirements requirements{};
        vkGetBufferMemoryRequirements(device_, buffer_, &requirements);
        VkMemoryAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        // May be more than `size`, for the device's alignment; Size() still returns the size asked
        // for.
        allocate.allocationSize = requirements.size;
        // Coherent, by default: what the CPU writes needs no flush before the GPU reads it, nor the
        // other way.
        allocate.memoryTypeIndex = device.MemoryType(requirements.memoryTypeBits, memory);
        CheckVulkan(vkAllocateMemory(device_, &allocate, nullptr, &memory_), "vkAllocateMemory");
        CheckVulkan(vkBindBufferMemory(device_, buffer_, memory_, 0), "vkBindBufferMemory");
        // Other memory cannot be mapped, so Mapped() returns nullptr for it.
        if ((memory & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0)
            CheckVulkan(vkMapMemory(device_, memory_, 0, VK_WHOLE_SIZE, 0, &mapped_), "vkMapMemory");
    } catch (...) {
        // The destructor does not run for a constructor that throws. Handles not yet made are
        // still null, and Release skips them.
        Release();
        throw;
    }
}

VulkanBuffer::~VulkanBuffer() {
    Release();
}

VulkanBuffer::VulkanBuffer(VulkanBuffer&& other) noexcept {
    *this = std::move(other);
}

VulkanBuffer& VulkanBuffer::operator=(VulkanBuffer&& other) noexcept {
    if (this != &other) {
        // What this object held goes first, while device_ is still the device it was made on. The
        // exchanges then leave the source empty, so its destructor frees nothing a second time.
        Release();
        device_ = std::exchange(other.device_, VK_NULL_HANDLE);
        buffer_ = std::exchange(other.buffer_, VK_NULL_HANDLE);
        memory_ = std::exchange(other.memory_, VK_NULL_HANDLE);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, nullptr);
    }
    return *this;
}

void VulkanBuffer::Release() {
    // The device must still exist here and the GPU be done with the buffer, as nothing waits for
    // it.
    if (buffer_ != VK_NULL_HANDLE) vkDestroyBuffer(device_, buffer_, nullptr);
    // Freeing mapped memory unmaps it.
    if (memory_ != VK_NULL_HANDLE) vkFreeMemory(device_, memory_, nullptr);
    // Nulled so that a repeated Release does nothing.
    buffer_ = VK_NULL_HANDLE;
    memory_ = VK_NULL_HANDLE;
    mapped_ = nullptr;
}
