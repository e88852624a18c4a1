// The swap chain on the window's surface: its images, their views and framebuffers, and one
// semaphore per image that its frame's drawing signals before the image is presented. Rebuilt when
// the surface changes; a window without area (minimised) has none until it has one again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vulkan/vulkan_device.h"

// IMMEDIATE, else MAILBOX, else FIFO: never waiting for the retrace where the device lets it be so.
// FIFO is the one mode every device offers; there the retrace bounds the frame rate.
VkPresentModeKHR ChooseVulkanPresentMode(const std::vector<VkPresentModeKHR>& offered);

// How a present mode is described to readers of the results.
std::string VulkanPresentModeText(VkPresentModeKHR mode);

// An 8-bit UNORM colour format (blending then works on the stored values, as in the other drivers):
// B8G8R8A8 or R8G8B8A8 in the sRGB colour space; VK_FORMAT_UNDEFINED when the surface offers neither.
VkSurfaceFormatKHR ChooseVulkanSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& offered);

class VulkanSwapchain {
public:
    // Chooses the format and the present mode; the swap chain itself comes with Build. `width` and
    // `height` are the window's client size, for surfaces that leave the size to the swap chain.
    // Throws PlatformError.
    VulkanSwapchain(const VulkanDevice& device, std::uint32_t width, std::uint32_t height);
    ~VulkanSwapchain();
    VulkanSwapchain(const VulkanSwapchain&) = delete;
    VulkanSwapchain& operator=(const VulkanSwapchain&) = delete;

    // (Re)creates the swap chain, its views and framebuffers for `pass`, after the device is idle.
    // Returns false, with no swap chain, while the surface has no area. Throws PlatformError.
    bool Build(VkRenderPass pass);

    bool Ready() const { return swapchain_ != VK_NULL_HANDLE; }
    VkSwapchainKHR Handle() const { return swapchain_; }
    VkFormat Format() const { return format_.format; }
    VkExtent2D Extent() const { return extent_; }
    VkPresentModeKHR PresentMode() const { return presentMode_; }
    bool CanReadBack() const { return canReadBack_; }
    VkImage Image(std::uint32_t index) const { return images_[index]; }
    VkFramebuffer Framebuffer(std::uint32_t index) const { return framebuffers_[index]; }
    VkSemaphore RenderFinished(std::uint32_t index) const { return renderFinished_[index]; }

private:
    void ReleaseImages();

    const VulkanDevice& device_;
    std::uint32_t windowWidth_, windowHeight_;
    VkSurfaceFormatKHR format_{};
    VkPresentModeKHR presentMode_ = VK_PRESENT_MODE_FIFO_KHR;
    VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
    VkExtent2D extent_{};
    bool canReadBack_ = false;
    std::vector<VkImage> images_;
    std::vector<VkImageView> views_;
    std::vector<VkFramebuffer> framebuffers_;
    std::vector<VkSemaphore> renderFinished_;
};
