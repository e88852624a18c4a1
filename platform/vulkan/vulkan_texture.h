// A sampled texture of the Vulkan driver: an RGBA8 image in device memory with its view, filled
// through a staging buffer in a command buffer of its own that is done before the upload returns.
#pragma once

#include "platform/image/rgba_image.h"
#include "platform/vulkan/vulkan_buffer.h"
#include "platform/vulkan/vulkan_device.h"

struct VulkanTexture {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;  // the driver's, for drawing with it
};

// The image must have passed CheckTextureImage. Throws PlatformError naming the failed call, with
// nothing left behind.
VulkanTexture UploadVulkanTexture(const VulkanDevice& device, VkCommandPool pool, const RgbaImage& image);

// An index buffer in device memory holding `size` bytes of `data`, copied through a staging buffer in a
// command buffer of its own that is done before the upload returns, as a texture's. Throws
// PlatformError naming the failed call.
VulkanBuffer UploadVulkanIndexBuffer(const VulkanDevice& device, VkCommandPool pool, const void* data,
                                     VkDeviceSize size);

// Destroys what the texture holds (its descriptor set goes with its pool) and empties it.
void DestroyVulkanTexture(VkDevice device, VulkanTexture& texture);

// One image layout transition with its access and stage masks, recorded into `commands`.
void RecordImageBarrier(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to,
                        VkAccessFlags fromAccess, VkAccessFlags toAccess, VkPipelineStageFlags fromStage,
                        VkPipelineStageFlags toStage);
// One barrier over the whole of `buffer`, between the given accesses and stages.
void RecordBufferBarrier(VkCommandBuffer commands, VkBuffer buffer, VkAccessFlags fromAccess,
                         VkAccessFlags toAccess, VkPipelineStageFlags fromStage,
                         VkPipelineStageFlags toStage);
