// The counting Vulkan of the perf tools: the driver takes on it the paths it takes on lavapipe, each
// quad costs the calls the driver contract asks for, a call it does not serve is counted against it,
// and drivers on it and on the system's Vulkan loader follow each other in one process, each on its
// own loader.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "perf/counted/counted_driver.h"
#include "platform/platform.h"
#include "platform/vulkan/vulkan_driver.h"
#include "platform/vulkan/vulkan_swapchain.h"
#include "platform/window/window.h"
#include "tests/perf/counted_frames.h"
#include "tests/support/pixel_quads.h"
#include "tests/vulkan/vulkan_validation.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// What lavapipe answers on an X server (Mesa 22.3, the build machine's): a CPU device of Vulkan
// 1.3.230 that blends two sources and presents without waiting for the retrace.
TEST(CountedVulkanTest, TheDriverTakesThePathsItTakesOnLavapipe) {
    const std::unique_ptr<CountedDriver> counted = OpenCountedVulkan();
    EXPECT_EQ(VulkanDriverBlendPath(counted->Driver()), VulkanBlendPath::DualSource);
    const RendererInfo info = counted->Driver().Describe();
    EXPECT_EQ(info.deviceType, "CPU");
    EXPECT_EQ(info.version, "1.3.230");
    EXPECT_EQ(info.presentation, VulkanPresentModeText(VK_PRESENT_MODE_IMMEDIATE_KHR));
    EXPECT_EQ(counted->UnservedCalls(), 0);
}

// The driver contract: one draw per quad; the texture and the first mode's pipeline bound once;
// a frame of mixed modes moves to the dual-source pipeline at its first change, once.
class CountedVulkanFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CountedVulkanFrameTest, EachQuadIsOneDrawAndStateGoesOnlyWhenItChanges) {
    const FrameCase& frame = GetParam();
    const std::unique_ptr<CountedDriver> counted = OpenCountedVulkan();
    EXPECT_EQ(FrameCalls(*counted, frame.blends), frame.calls);
    EXPECT_EQ(counted->UnservedCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, CountedVulkanFrameTest,
                         ::testing::Values(FrameCase{"one_mode", Repeated({BLEND_MASK}, 100), 100 + 2},
                                           FrameCase{"add_and_multiply_in_turn",
                                                     Repeated({BLEND_ADD, BLEND_MULTIPLY}, 50), 100 + 3},
                                           FrameCase{"a_run_of_each_mode", ARunOfEachMode(), 100 + 3}),
                         [](const ::testing::TestParamInfo<FrameCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(CountedVulkanTest, ACallItDoesNotServeIsCountedAgainstIt) {
    const std::unique_ptr<CountedDriver> counted = OpenCountedVulkan();
    const int texture = counted->Driver().CreateTexture(WhiteTexel());
    const VulkanDriverAccess frame = VulkanDriverFrame(counted->Driver(), texture);
    const std::int64_t calls = counted->ApiCalls();
    // The driver draws indexed: a plain draw is none of the calls the counting Vulkan serves.
    vkCmdDraw(frame.commands, 4, 1, 0, 0);
    EXPECT_EQ(counted->UnservedCalls(), 1);
    EXPECT_EQ(counted->ApiCalls(), calls);
}

// Draws one green pixel at (5, 5) on the system's Vulkan and reads it back.
void DrawOnTheSystemsVulkan() {
    const std::unique_ptr<Window> window =
        OpenDesktopWindow("spritebench counted Vulkan tests", kWidth, kHeight);
    const std::unique_ptr<RenderDriver> driver =
        CreateVulkanDriver(*window, kWidth, kHeight, ValidatedVulkanOptions());
    const int texture = driver->CreateTexture(WhiteTexel());
    driver->Clear();
    driver->DrawQuad(texture, PixelQuad(5, 5), Rgb8{10, 200, 30}, BLEND_SOLID);
    const RgbaImage image = driver->ReadBackBuffer();
    ASSERT_EQ(image.width, kWidth);
    const auto pixel = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        return std::vector<std::uint8_t>(image.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                         image.pixels.begin() + static_cast<std::ptrdiff_t>(at + 4));
    };
    EXPECT_EQ(pixel(5, 5), (std::vector<std::uint8_t>{10, 200, 30, 255}));
    EXPECT_EQ(pixel(6, 5), (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

TEST(CountedVulkanTest, DriversOnTheSystemsLoaderAndOnTheCountingOneTakeTurns) {
    ASSERT_NO_FATAL_FAILURE(DrawOnTheSystemsVulkan());
    {
        const std::unique_ptr<CountedDriver> counted = OpenCountedVulkan();
        const std::int64_t calls = counted->ApiCalls();
        const int texture = counted->Driver().CreateTexture(WhiteTexel());
        counted->Driver().Clear();
        counted->Driver().DrawQuad(texture, PixelQuad(5, 5), Rgb8{10, 200, 30}, BLEND_SOLID);
        EXPECT_GT(counted->ApiCalls(), calls) << "the counted driver's calls went elsewhere";
    }
    ASSERT_NO_FATAL_FAILURE(DrawOnTheSystemsVulkan());
}

}  // namespace
