// The Vulkan reference: a frame's quads in one indexed draw per texture run, recorded into the driver's
// open frame on the driver's pipelines, from vertex and index buffers of its own.
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>

#include "perf/references/batched_reference.h"
#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/dual_source_weights.h"
#include "platform/gfx2d/mode_vertex.h"
#include "platform/gfx2d/native_device.h"
#include "platform/platform_error.h"
#include "platform/vulkan/vulkan_buffer.h"
#include "platform/vulkan/vulkan_driver.h"

namespace {

// The buffers of one frame in flight: its vertices stay untouched until the frame is done, and they
// are free to be replaced when a later frame of the same slot is opened.
struct FrameBuffers {
    VulkanBuffer vertices;
    VulkanBuffer indices;
    std::size_t quads = 0;

    FrameBuffers() = default;
    FrameBuffers(const VulkanDevice& device, std::size_t capacity) : quads(capacity) {
        // Indices are 32-bit here: a frame of the tool's largest ramps has more vertices than 16 bits hold.
        if (quads * 4 > std::numeric_limits<std::uint32_t>::max())
            throw PlatformError("the batched reference cannot hold that many quads");
        vertices = VulkanBuffer(device, quads * 4 * sizeof(ModeVertex), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
        indices = VulkanBuffer(device, quads * 6 * sizeof(std::uint32_t), VK_BUFFER_USAGE_INDEX_BUFFER_BIT);
        // The same two triangles per quad as the driver's, split along the 0-2 diagonal.
        auto* index = static_cast<std::uint32_t*>(indices.Mapped());
        for (std::size_t quad = 0; quad < quads; ++quad) {
            const auto first = static_cast<std::uint32_t>(quad * 4);
            for (std::uint32_t corner : QUAD_TRIANGLE_INDICES) *index++ = first + corner;
        }
    }
};

class BatchedVulkanReference final : public BatchedReference {
public:
    // Textures are the driver's, so the reference draws with the driver's descriptor sets.
    BatchedVulkanReference(RenderDriver& driver, std::size_t capacity)
        : BatchedReference(driver, capacity),
          device_(*static_cast<const VulkanDevice*>(DriverNativeDevice(driver).device)) {
        for (FrameBuffers& buffers : frames_) buffers = FrameBuffers(device_, Capacity());
    }
    // The driver's last frames may still read the buffers.
    ~BatchedVulkanReference() override { vkDeviceWaitIdle(device_.Device()); }

private:
    bool BeginBatch(std::span<const RecordedQuad> quads, int blend) override {
        state_ = blend == MIXED_BLEND_MODES ? DUAL_SOURCE_BLEND_STATE : ClampBlendMode(blend);
        const NativeDevice frame = DriverNativeDevice(Target(), quads.front().texture, state_);
        if (frame.commands == nullptr) return false;  // the window has no area: nothing to draw into
        pipeline_ = static_cast<VkPipeline>(frame.pipeline);
        if (pipeline_ == VK_NULL_HANDLE)
            throw PlatformError("a frame of mixed blend modes needs the dual-source pipeline for one draw");
        buffers_ = &frames_[static_cast<std::size_t>(frame.frameSlot)];
        if (buffers_->quads < quads.size()) *buffers_ = FrameBuffers(device_, Capacity());
        return true;
    }

    void DrawRun(const ReferenceRun& run, int blend) override {
        const NativeDevice frame = DriverNativeDevice(Target(), run.quads.front().texture, state_);
        const auto commands = static_cast<VkCommandBuffer>(frame.commands);
        const auto textureSet = reinterpret_cast<VkDescriptorSet>(frame.texture);
        ModeVertex* vertex = static_cast<ModeVertex*>(buffers_->vertices.Mapped()) + run.first * 4;
        for (const RecordedQuad& r : run.quads) {
            const std::uint8_t mode = blend == MIXED_BLEND_MODES ? DualSourceModeCode(r.blend) : 255;
            WriteModeQuad(vertex, r.quad, r.colour, mode);
            vertex += std::size(r.quad.corner);
        }
        vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_);
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS,
                                static_cast<VkPipelineLayout>(frame.layout), 0, 1, &textureSet, 0, nullptr);
        const VkBuffer vertexBuffer = buffers_->vertices.Handle();
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(commands, 0, 1, &vertexBuffer, &offset);
        vkCmdBindIndexBuffer(commands, buffers_->indices.Handle(), 0, VK_INDEX_TYPE_UINT32);
        vkCmdDrawIndexed(commands, static_cast<std::uint32_t>(run.quads.size() * 6), 1,
                         static_cast<std::uint32_t>(run.first * 6), 0, 0);
    }

    // The driver binds its own buffers, pipeline and texture again before it draws in this frame.
    void EndBatch(int /*blend*/) override { Target().ResetDeviceState(); }

    const VulkanDevice& device_;
    std::array<FrameBuffers, VULKAN_FRAMES_IN_FLIGHT> frames_;
    FrameBuffers* buffers_ = nullptr;
    VkPipeline pipeline_ = VK_NULL_HANDLE;
    int state_ = DUAL_SOURCE_BLEND_STATE;
};

}  // namespace

std::unique_ptr<BatchedReference> CreateVulkanReference(RenderDriver& driver, std::size_t capacity) {
    return std::make_unique<BatchedVulkanReference>(driver, capacity);
}
