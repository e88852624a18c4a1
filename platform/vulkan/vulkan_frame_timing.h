// Vulkan's timestamp queries as frame timing slots.
#pragma once

#include <memory>

#include "platform/gfx2d/frame_timing.h"
#include "platform/vulkan/vulkan_device.h"

// Slots in a timestamp query pool of `device`, written into the command buffer that `commands` holds
// at the time (the driver's current frame). Null when the queue family writes no timestamps. The
// device must outlive the slots and be idle when they go.
std::unique_ptr<TimestampSlots> CreateVulkanTimestampSlots(const VulkanDevice& device,
                                                           const VkCommandBuffer& commands);
