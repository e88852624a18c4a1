// Where one frame's quads go: a host-visible vertex buffer per frame in flight, written front to back.
// When a frame needs more room than its buffer has, a buffer twice the size takes over for the rest
// of that frame (bound at that point of the command buffer) and keeps serving later frames; the old
// one is kept until the frame that used it is done. So the ring grows with the sprite count, in
// steps, and allocates nothing once it is large enough.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx2d/mode_vertex.h"
#include "platform/vulkan/vulkan_buffer.h"
#include "platform/vulkan/vulkan_pipelines.h"

class VulkanVertexRing {
public:
    static constexpr std::uint32_t VERTICES_PER_QUAD = 4;

    // Throws PlatformError.
    VulkanVertexRing(const VulkanDevice& device, std::uint32_t quads);

    // Once the frame that last used this ring is done: back to the front, earlier buffers freed.
    void StartFrame() {
        used_ = 0;
        if (!retired_.empty()) retired_.clear();
    }

    // Room for the next quad's four vertices, and the index of the first of them in the buffer that
    // is bound for `commands` from then on.
    ModeVertex* NextQuad(VkCommandBuffer commands, std::int32_t& firstVertex) {
        if (used_ == capacity_) Grow(commands);
        firstVertex = static_cast<std::int32_t>(used_ * VERTICES_PER_QUAD);
        return vertices_ + used_++ * VERTICES_PER_QUAD;
    }

    VkBuffer Buffer() const { return current_.Handle(); }
    std::uint32_t CapacityQuads() const { return capacity_; }

private:
    void Grow(VkCommandBuffer commands);

    const VulkanDevice& device_;
    VulkanBuffer current_;
    std::vector<VulkanBuffer> retired_;
    ModeVertex* vertices_ = nullptr;
    std::uint32_t capacity_ = 0;
    std::uint32_t used_ = 0;
};
