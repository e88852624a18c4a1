// Everything the Vulkan driver draws with that is built once, at start: the render passes, the
// layouts, the sampler, the blend weight table and the pipelines (one per blend mode, and one for
// every mode at once where the device blends two sources). Nothing here is built during a run.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/mode_vertex.h"
#include "platform/platform.h"
#include "platform/vulkan/vulkan_buffer.h"
#include "platform/vulkan/vulkan_device.h"

// How a frame's render pass finds the image.
enum class VulkanPassStart {
    Clear,  // cleared to opaque black (a frame that starts with Clear)
    Fresh,  // contents undefined (a frame that starts with a draw, as after a present elsewhere)
    Keep,   // as a read-back left it, in the transfer layout
};

class VulkanPipelines {
public:
    // Throws PlatformError naming the failed call.
    VulkanPipelines(const VulkanDevice& device, VkFormat format);
    ~VulkanPipelines();
    VulkanPipelines(const VulkanPipelines&) = delete;
    VulkanPipelines& operator=(const VulkanPipelines&) = delete;

    // The passes differ only in how they start; all end with the image ready to present.
    VkRenderPass RenderPass(VulkanPassStart start) const { return passes_[static_cast<int>(start)]; }
    VkDescriptorSetLayout SetLayout() const { return setLayout_; }
    VkPipelineLayout Layout() const { return layout_; }
    VkSampler Sampler() const { return sampler_; }
    // The weight table (binding 1 of every texture's descriptor set).
    VkBuffer Weights() const { return weights_.Handle(); }
    VkDeviceSize WeightsSize() const { return weights_.Size(); }

    // The pipeline of a blend state (blend_states.h): DUAL_SOURCE_BLEND_STATE's draws every mode,
    // chosen by each vertex's mode code, and is VK_NULL_HANDLE where the device cannot blend two
    // sources; the others are the modes' own. Inline: the driver looks one up at every change.
    VkPipeline StatePipeline(int blendState) const { return states_[static_cast<std::size_t>(blendState)]; }
    // The pipeline of one blend mode; a mode outside the five draws with BLEND_SOLID's.
    VkPipeline ModePipeline(int blend) const { return StatePipeline(ClampBlendMode(blend)); }
    VkPipeline DualSourcePipeline() const { return StatePipeline(DUAL_SOURCE_BLEND_STATE); }

private:
    void Release();
    void CreatePasses(VkFormat format);
    void CreateLayouts();
    void CreatePipelines(bool dualSource);

    VkDevice device_ = VK_NULL_HANDLE;
    std::array<VkRenderPass, 3> passes_{};
    VkDescriptorSetLayout setLayout_ = VK_NULL_HANDLE;
    VkPipelineLayout layout_ = VK_NULL_HANDLE;
    VkSampler sampler_ = VK_NULL_HANDLE;
    VulkanBuffer weights_;
    // Indexed by blend state, as BLEND_STATES.
    std::array<VkPipeline, BLEND_STATE_COUNT> states_{};
};

// The push constant every pipeline reads: the drawing area's size as a scale to clip space.
struct VulkanScreen {
    float pixelsToClipX, pixelsToClipY;
};
