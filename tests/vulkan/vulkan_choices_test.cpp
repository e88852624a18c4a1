// The Vulkan driver's choices among what a surface offers (present modes and colour formats) and among
// devices (no device needed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vulkan/vulkan_device.h"
#include "platform/vulkan/vulkan_swapchain.h"

namespace {

// Feeds hand-made lists to the functions that choose a device, a present mode and a surface
// format, and checks which entry comes back. Device choices run from a table of these rows, where
// expected is an index into the row's own candidates; the other two are checked by direct calls.
// Several lists put the wanted entry behind a less wanted one, so taking the first entry would not
// pass.
struct PickCase {
    const char* name;
    std::vector<VulkanDeviceCandidate> candidates;
    std::optional<std::uint64_t> preferred;
    std::size_t expected;
};

TEST(VulkanChoices, TheDeviceOfThePreferredLuidElseTheBestType) {
    constexpr auto discrete = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
    constexpr auto integrated = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
    constexpr auto cpu = VK_PHYSICAL_DEVICE_TYPE_CPU;
    // Each candidate gives its type, whether its LUID is valid, and the LUID. In the second row
    // 0x11 matches the integrated device, but its flag is false, so type decides and the discrete
    // one at index 0 wins.
    const PickCase cases[] = {
        // DXGI's high-performance adapter is the one the other Windows back ends take, whatever its type.
        {"the preferred LUID wins over the type",
         {{discrete, true, 0x22}, {integrated, true, 0x11}},
         0x11,
         1},
        {"a LUID the driver marks invalid does not count",
         {{discrete, true, 0x22}, {integrated, false, 0x11}},
         0x11,
         0},
        {"no device has the preferred LUID", {{cpu, true, 0x33}, {integrated, true, 0x11}}, 0x99, 1},
        {"no preference: discrete first",
         {{integrated, true, 0x11}, {discrete, true, 0x22}},
         std::nullopt,
         1},
        {"no preference: integrated before CPU", {{cpu, false, 0}, {integrated, false, 0}}, std::nullopt, 1},
        {"equals: the first", {{discrete, false, 0}, {discrete, false, 0}}, std::nullopt, 0},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the name tells which row failed.
    for (const PickCase& c : cases)
        EXPECT_EQ(PickVulkanDevice(c.candidates, c.preferred), c.expected) << c.name;
}

TEST(VulkanChoices, PresentModesInTheirOrderOfPreference) {
    using Modes = std::vector<VkPresentModeKHR>;
    EXPECT_EQ(ChooseVulkanPresentMode(Modes{VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR,
                                            VK_PRESENT_MODE_IMMEDIATE_KHR}),
              VK_PRESENT_MODE_IMMEDIATE_KHR);
    // Relaxed FIFO is listed first here and in the next check, yet is passed over both times.
    EXPECT_EQ(ChooseVulkanPresentMode(Modes{VK_PRESENT_MODE_FIFO_RELAXED_KHR, VK_PRESENT_MODE_MAILBOX_KHR,
                                            VK_PRESENT_MODE_FIFO_KHR}),
              VK_PRESENT_MODE_MAILBOX_KHR);
    EXPECT_EQ(ChooseVulkanPresentMode(Modes{VK_PRESENT_MODE_FIFO_RELAXED_KHR, VK_PRESENT_MODE_FIFO_KHR}),
              VK_PRESENT_MODE_FIFO_KHR);
    // FIFO is the one mode Vulkan requires a presentable surface to support, so it can serve as
    // the last resort.
    EXPECT_EQ(ChooseVulkanPresentMode(Modes{VK_PRESENT_MODE_FIFO_KHR}), VK_PRESENT_MODE_FIFO_KHR);
    // Only a fragment is matched, which leaves the rest of the wording free to change.
    EXPECT_NE(VulkanPresentModeText(VK_PRESENT_MODE_FIFO_KHR).find("refresh rate"), std::string::npos);
}

TEST(VulkanChoices, ColourFormatsAreEightBitUnormInTheSrgbSpace) {
    using Formats = std::vector<VkSurfaceFormatKHR>;
    const VkColorSpaceKHR srgb = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    // An sRGB-encoding format would blend after decoding, unlike every other driver: passed over.
    EXPECT_EQ(
        ChooseVulkanSurfaceFormat(Formats{{VK_FORMAT_B8G8R8A8_SRGB, srgb}, {VK_FORMAT_R8G8B8A8_UNORM, srgb}})
            .format,
        VK_FORMAT_R8G8B8A8_UNORM);
    // Both formats are acceptable here, so this pins the preference for BGRA over the order of the
    // list.
    EXPECT_EQ(
        ChooseVulkanSurfaceFormat(Formats{{VK_FORMAT_R8G8B8A8_UNORM, srgb}, {VK_FORMAT_B8G8R8A8_UNORM, srgb}})
            .format,
        VK_FORMAT_B8G8R8A8_UNORM);
    // One format encodes sRGB and the other has ten bits per colour, so neither qualifies and
    // VK_FORMAT_UNDEFINED reports that, with no fallback to a near match.
    EXPECT_EQ(ChooseVulkanSurfaceFormat(
                  Formats{{VK_FORMAT_B8G8R8A8_SRGB, srgb}, {VK_FORMAT_A2B10G10R10_UNORM_PACK32, srgb}})
                  .format,
              VK_FORMAT_UNDEFINED);
    // An empty list gives the same answer, so the chooser may not assume a first entry.
    EXPECT_EQ(ChooseVulkanSurfaceFormat(Formats{}).format, VK_FORMAT_UNDEFINED);
}

}  // namespace
