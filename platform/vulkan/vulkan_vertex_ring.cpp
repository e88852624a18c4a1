// Growing the vertex ring in the middle of a frame.
#include "platform/vulkan/vulkan_vertex_ring.h"

#include <limits>
#include <utility>

#include "platform/platform_error.h"

namespace {

// The count is widened to VkDeviceSize before multiplying, so a large number of quads does not
// wrap at 32 bits.
VulkanBuffer VertexBuffer(const VulkanDevice& device, std::uint32_t quads) {
    return VulkanBuffer(device,
                        VkDeviceSize{quads} * VulkanVertexRing::VERTICES_PER_QUAD * sizeof(ModeVertex),
                        VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
}

}  // namespace

VulkanVertexRing::VulkanVertexRing(const VulkanDevice& device, std::uint32_t quads)
    : device_(device), current_(VertexBuffer(device, quads)), capacity_(quads) {
    vertices_ = static_cast<ModeVertex*>(current_.Mapped());
}

// NextQuad calls this when the buffer is full. Earlier quads are not copied, so firstVertex
// restarts at 0 and one draw cannot span both buffers.
void VulkanVertexRing::Grow(VkCommandBuffer commands) {
    // Vertex indices are signed 32-bit in a draw.
    constexpr std::uint32_t LARGEST = std::numeric_limits<std::int32_t>::max() / VERTICES_PER_QUAD;
    if (capacity_ >= LARGEST) throw PlatformError("more quads in one frame than a Vulkan draw can address");
    // Doubles up to the limit of 536870911 quads: 1000 becomes 2000, while anything above
    // 268435455 goes straight to the limit.
    const std::uint32_t quads = capacity_ > LARGEST / 2 ? LARGEST : capacity_ * 2;
    // Allocated before the members change, so a failure here leaves the ring as it was.
    VulkanBuffer larger = VertexBuffer(device_, quads);
    // Draws already recorded still read the old buffer, so it lives until StartFrame.
    retired_.push_back(std::move(current_));
    current_ = std::move(larger);
    vertices_ = static_cast<ModeVertex*>(current_.Mapped());
    capacity_ = quads;
    used_ = 0;
    const VkBuffer buffer = current_.Handle();
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(commands, 0, 1, &buffer, &offset);
}
