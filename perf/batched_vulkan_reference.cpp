// The batched Vulkan reference: quads recorded per frame, drawn in one indexed draw per texture run
// into the driver's frame.
#include "perf/batched_vulkan_reference.h"

#include <cstdint>
#include <iterator>
#include <limits>

#include "platform/gfx2d/dual_source_weights.h"
#include "platform/gfx2d/mode_vertex.h"
#include "platform/platform_error.h"
#include "platform/vulkan/vulkan_pipelines.h"

BatchedVulkanReference::BatchedVulkanReference(RenderDriver& driver, std::size_t capacity)
    : driver_(driver), capacity_(capacity) {
    // Indices are 32-bit here: a frame of the tool's largest ramps has more vertices than 16 bits hold.
    if (capacity_ * 4 > std::numeric_limits<std::uint32_t>::max())
        throw PlatformError("the batched reference cannot hold that many quads");
    const VulkanDevice& device = VulkanDriverDevice(driver);
    for (VulkanBuffer& buffer : vertices_)
        buffer = VulkanBuffer(device, capacity_ * 4 * sizeof(ModeVertex), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
    indices_ = VulkanBuffer(device, capacity_ * 6 * sizeof(std::uint32_t), VK_BUFFER_USAGE_INDEX_BUFFER_BIT);
    // The same two triangles per quad as the driver's, split along the 0-2 diagonal.
    auto* index = static_cast<std::uint32_t*>(indices_.Mapped());
    for (std::size_t quad = 0; quad < capacity_; ++quad) {
        const auto first = static_cast<std::uint32_t>(quad * 4);
        for (std::uint32_t corner : kQuadTriangleIndices) *index++ = first + corner;
    }
    quads_.reserve(capacity_);
}

void BatchedVulkanReference::Clear() {
    quads_.clear();
    driver_.Clear();
}

void BatchedVulkanReference::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    if (quads_.size() == capacity_)
        throw PlatformError("more quads in a frame than the batched reference holds");
    quads_.push_back(Recorded{quad, colour, texture, blend});
}

void BatchedVulkanReference::Present() {
    DrawBatch();
    driver_.Present();
}

RgbaImage BatchedVulkanReference::ReadBackBuffer() {
    DrawBatch();
    return driver_.ReadBackBuffer();
}

void BatchedVulkanReference::DrawBatch() {
    lastDrawCalls_ = 0;
    if (quads_.empty()) return;
    bool oneMode = true;
    for (const Recorded& r : quads_) oneMode = oneMode && r.blend == quads_.front().blend;

    // One draw per run of quads on the same texture: a single draw for the workload's frames.
    std::size_t start = 0;
    ModeVertex* vertex = nullptr;
    while (start < quads_.size()) {
        const int texture = quads_[start].texture;
        const VulkanDriverAccess frame = VulkanDriverFrame(driver_, texture);
        if (frame.commands == VK_NULL_HANDLE) break;  // the window has no area: nothing to draw into
        const VkPipeline pipeline = oneMode ? frame.pipelines->ModePipeline(quads_.front().blend)
                                            : frame.pipelines->DualSourcePipeline();
        if (pipeline == VK_NULL_HANDLE)
            throw PlatformError("a frame of mixed blend modes needs the dual-source pipeline for one draw");
        const VulkanBuffer& buffer = vertices_[static_cast<std::size_t>(frame.frameSlot)];
        if (vertex == nullptr) vertex = static_cast<ModeVertex*>(buffer.Mapped());
        std::size_t at = start;
        for (; at < quads_.size() && quads_[at].texture == texture; ++at) {
            const Recorded& r = quads_[at];
            const std::uint8_t mode = oneMode ? 255 : DualSourceModeCode(r.blend);
            WriteModeQuad(vertex, r.quad, r.colour, mode);
            vertex += std::size(r.quad.corner);
        }
        vkCmdBindPipeline(frame.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
        vkCmdBindDescriptorSets(frame.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, frame.pipelines->Layout(), 0,
                                1, &frame.textureSet, 0, nullptr);
        const VkBuffer vertexBuffer = buffer.Handle();
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(frame.commands, 0, 1, &vertexBuffer, &offset);
        vkCmdBindIndexBuffer(frame.commands, indices_.Handle(), 0, VK_INDEX_TYPE_UINT32);
        vkCmdDrawIndexed(frame.commands, static_cast<std::uint32_t>((at - start) * 6), 1,
                         static_cast<std::uint32_t>(start * 6), 0, 0);
        ++lastDrawCalls_;
        start = at;
    }
    // The driver binds its own buffers, pipeline and texture again before it draws in this frame.
    driver_.ResetDeviceState();
    quads_.clear();
}
