// The Vulkan driver's choices among what a surface offers: present modes and colour formats (no
// device needed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vulkan/vulkan_swapchain.h"

namespace {

TEST(VulkanChoices, PresentModesInTheirOrderOfPreference) {
    using Modes = std::vector<VkPresentModeKHR>;
    // The preferred mode stands last here, so the choice cannot come from the order of the list.
    EXPECT_EQ(ChooseVulkanPresentMode(Modes{VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR,
                                            VK_PRESENT_MODE_IMMEDIATE_KHR}),
              VK_PRESENT_MODE_IMMEDIATE_KHR);
    // Without immediate, mailbox wins over both FIFO modes.
    EXPECT_EQ(ChooseVulkanPresentMode(Modes{VK_PRESENT_MODE_FIFO_RELAXED_KHR, VK_PRESENT_MODE_MAILBOX_KHR,
                                            VK_PRESENT_MODE_FIFO_KHR}),
              VK_PRESENT_MODE_MAILBOX_KHR);
    // Relaxed FIFO is passed over for plain FIFO even when it is listed first.
    EXPECT_EQ(ChooseVulkanPresentMode(Modes{VK_PRESENT_MODE_FIFO_RELAXED_KHR, VK_PRESENT_MODE_FIFO_KHR}),
              VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_EQ(ChooseVulkanPresentMode(Modes{VK_PRESENT_MODE_FIFO_KHR}), VK_PRESENT_MODE_FIFO_KHR);
    // Only a phrase is looked for, so the rest of the wording may change freely.
    EXPECT_NE(VulkanPresentModeText(VK_PRESENT_MODE_FIFO_KHR).find("refresh rate"), std::string::npos);
}

TEST(VulkanChoices, ColourFormatsAreEightBitUnormInTheSrgbSpace) {
    using Formats = std::vector<VkSurfaceFormatKHR>;
    // Every format below is offered in this one colour space, so the cases differ in format alone.
    const VkColorSpaceKHR srgb = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    // An sRGB-encoding format would blend after decoding, unlike every other driver: passed over.
    EXPECT_EQ(
        ChooseVulkanSurfaceFormat(Formats{{VK_FORMAT_B8G8R8A8_SRGB, srgb}, {VK_FORMAT_R8G8B8A8_UNORM, srgb}})
            .format,
        VK_FORMAT_R8G8B8A8_UNORM);
    // Both formats are acceptable, and BGRA is preferred although it is listed second.
    EXPECT_EQ(
        ChooseVulkanSurfaceFormat(Formats{{VK_FORMAT_R8G8B8A8_UNORM, srgb}, {VK_FORMAT_B8G8R8A8_UNORM, srgb}})
            .format,
        VK_FORMAT_B8G8R8A8_UNORM);
    // Ten bits per channel will not do even as UNORM, and there is no falling back to the first
    // format offered: the answer is UNDEFINED.
    EXPECT_EQ(ChooseVulkanSurfaceFormat(
                  Formats{{VK_FORMAT_B8G8R8A8_SRGB, srgb}, {VK_FORMAT_A2B10G10R10_UNORM_PACK32, srgb}})
                  .format,
              VK_FORMAT_UNDEFINED);
    // An empty list gives the same answer as one with nothing suitable.
    EXPECT_EQ(ChooseVulkanSurfaceFormat(Formats{}).format, VK_FORMAT_UNDEFINED);
}

}  // namespace
