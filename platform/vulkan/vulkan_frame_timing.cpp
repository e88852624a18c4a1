// Frame timing on Vulkan: a query pool of two timestamps per slot. A slot's pair is reset in the
// frame's own command buffer before the render pass (vkCmdResetQueryPool), then written at the top of
// the pipe when the frame begins and at the bottom when it ends; results are read with their
// availability and without VK_QUERY_RESULT_WAIT_BIT, only for frames already submitted.
#include "platform/vulkan/vulkan_frame_timing.h"

#include <cstdint>

namespace {

class VulkanTimestampSlots final : public TimestampSlots {
public:
    VulkanTimestampSlots(const VulkanDevice& device, const VkCommandBuffer& commands, std::uint32_t validBits,
                         double nanosecondsPerTick)
        : device_(device.Device()),
          commands_(commands),
          mask_(validBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << validBits) - 1),
          nanosecondsPerTick_(nanosecondsPerTick) {
        VkQueryPoolCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
        info.queryType = VK_QUERY_TYPE_TIMESTAMP;
        info.queryCount = 2 * SLOT_COUNT;
        CheckVulkan(vkCreateQueryPool(device_, &info, nullptr, &pool_), "vkCreateQueryPool");
    }
    ~VulkanTimestampSlots() override { vkDestroyQueryPool(device_, pool_, nullptr); }
    VulkanTimestampSlots(const VulkanTimestampSlots&) = delete;
    VulkanTimestampSlots& operator=(const VulkanTimestampSlots&) = delete;

    // Outside a render pass: a reset may not be recorded inside one.
    void WriteBegin(int slot) override {
        const auto first = static_cast<std::uint32_t>(2 * slot);
        vkCmdResetQueryPool(commands_, pool_, first, 2);
        vkCmdWriteTimestamp(commands_, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, pool_, first);
    }
    void WriteEnd(int slot) override {
        vkCmdWriteTimestamp(commands_, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, pool_,
                            static_cast<std::uint32_t>(2 * slot + 1));
    }

    Read ReadSlot(int slot, std::uint64_t& nanoseconds) override {
        // Each query's value followed by its availability.
        std::uint64_t values[4] = {};
        const VkResult result = vkGetQueryPoolResults(
            device_, pool_, static_cast<std::uint32_t>(2 * slot), 2, sizeof values, values,
            2 * sizeof(std::uint64_t), VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WITH_AVAILABILITY_BIT);
        if (result < 0) return Read::Lost;
        if (values[1] == 0 || values[3] == 0) return Read::Pending;
        // Counters narrower than 64 bits wrap; the difference within the valid bits is still right.
        const std::uint64_t ticks = (values[2] - values[0]) & mask_;
        nanoseconds = static_cast<std::uint64_t>(static_cast<double>(ticks) * nanosecondsPerTick_ + 0.5);
        return Read::Ready;
    }

private:
    VkDevice device_;
    const VkCommandBuffer& commands_;
    std::uint64_t mask_;
    double nanosecondsPerTick_;
    VkQueryPool pool_ = VK_NULL_HANDLE;
};

}  // namespace

std::unique_ptr<TimestampSlots> CreateVulkanTimestampSlots(const VulkanDevice& device,
                                                           const VkCommandBuffer& commands) {
    const auto families = VulkanList<VkQueueFamilyProperties>(
        "vkGetPhysicalDeviceQueueFamilyProperties", [&](std::uint32_t* n, VkQueueFamilyProperties* p) {
            vkGetPhysicalDeviceQueueFamilyProperties(device.Physical(), n, p);
            return VK_SUCCESS;
        });
    if (device.QueueFamily() >= families.size()) return nullptr;
    const std::uint32_t validBits = families[device.QueueFamily()].timestampValidBits;
    const float period = device.Choice().properties.limits.timestampPeriod;
    if (validBits == 0 || !(period > 0)) return nullptr;
    return std::make_unique<VulkanTimestampSlots>(device, commands, validBits, period);
}
