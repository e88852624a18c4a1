// The Vulkan driver beyond the shared pixel scenes: the validation layer is really watching, the
// driver describes its device, the vertex ring grows in the middle of a frame without losing a quad,
// a frame goes on after a read-back, and the frame loop's failures are rebuilt from or named.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <algorithm>
#include <vector>

#include "platform/gfx2d/native_device.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/vulkan/vulkan_api.h"
#include "platform/vulkan/vulkan_device.h"
#include "platform/vulkan/vulkan_driver.h"
#include "platform/window/window.h"
#include "tests/support/pixel_quads.h"
#include "tests/support/version_text.h"
#include "tests/vulkan/vulkan_validation.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

struct Opened {
    std::unique_ptr<Window> window;  // first: destroyed after the driver that draws into it
    std::unique_ptr<RenderDriver> driver;
};

Opened Open(DriverTestHooks hooks = ValidatedVulkanHooks()) {
    Opened opened;
    opened.window = OpenDesktopWindow("spritebench Vulkan driver tests", WIDTH, HEIGHT);
    opened.driver = CreateVulkanDriver(*opened.window, WIDTH, HEIGHT, std::move(hooks));
    return opened;
}

Rgb8 PixelAt(const RgbaImage& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return Rgb8{image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// A colour of its own for each of many quads.
Rgb8 ColourOf(int i) {
    return Rgb8{static_cast<std::uint8_t>(1 + i % 251), static_cast<std::uint8_t>(1 + i / 251 % 251),
                static_cast<std::uint8_t>(7 + i % 13)};
}

TEST(VulkanValidation, TheLayerReportsAnInvalidCall) {
    // The suite's proof that the layer is on: without it, a test that hears nothing proves nothing.
    std::vector<std::string> messages;
    DriverTestHooks hooks;
    hooks.validationMessages = [&](const std::string& message) { messages.push_back(message); };
    Opened opened = Open(hooks);
    const auto& device = *static_cast<const VulkanDevice*>(DriverNativeDevice(*opened.driver).device);
    // A sampler asking for anisotropic filtering that the device was not made with breaks a
    // valid-usage rule; the layer refuses it before it reaches the driver. (The device, a real object,
    // is what the message names: Wine passes on only messages whose objects it knows.)
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.anisotropyEnable = VK_TRUE;
    info.maxAnisotropy = 2.0f;
    VkSampler sampler = VK_NULL_HANDLE;
    if (vkCreateSampler(device.Device(), &info, nullptr, &sampler) == VK_SUCCESS)
        vkDestroySampler(device.Device(), sampler, nullptr);
    bool reported = false;
    for (const std::string& message : messages)
        reported = reported || message.find("anisotropyEnable") != std::string::npos;
    EXPECT_TRUE(reported) << "the validation layer is not watching (VK_INSTANCE_LAYERS); heard "
                          << messages.size() << " messages";
}

TEST(VulkanDriver, DescribesItsDeviceWithoutNamingAnotherApi) {
    Opened opened = Open();
    const RendererInfo info = opened.driver->Describe();
    EXPECT_EQ(info.api, "Vulkan");
    EXPECT_FALSE(info.renderer.empty());
    EXPECT_TRUE(LooksLikeVersion(info.version, 3, true)) << info.version;
    EXPECT_FALSE(info.driver.empty());
    const std::vector<std::string> types = {"discrete GPU", "integrated GPU", "virtual GPU", "CPU", "other"};
    EXPECT_NE(std::find(types.begin(), types.end(), info.deviceType), types.end()) << info.deviceType;
    EXPECT_NE(info.presentation.find("immediate"), std::string::npos)
        << "lavapipe offers IMMEDIATE: " << info.presentation;
    EXPECT_NE(info.vendorId, 0u);
}

TEST(VulkanDriver, TakesTheDualSourcePathWhereTheDeviceBlendsTwoSources) {
    Opened dual = Open();
    EXPECT_EQ(VulkanDriverBlendPath(*dual.driver), VulkanBlendPath::DualSource);
    dual = Opened();
    DriverTestHooks hooks = ValidatedVulkanHooks();
    hooks.forceStateSwitching = true;
    Opened modes = Open(hooks);
    EXPECT_EQ(VulkanDriverBlendPath(*modes.driver), VulkanBlendPath::ModePipelines);
}

TEST(VulkanDriver, TheRingGrowsInTheMiddleOfAFrameWithoutLosingAQuad) {
    Opened opened = Open();
    RenderDriver& driver = *opened.driver;
    const int texture = driver.CreateTexture(WhiteTexel());
    // Over twice what a frame's ring holds at first, one pixel each: two growths inside the frame,
    // then frames that start on the grown ring.
    constexpr int QUADS = 10000;
    for (int frame = 0; frame < 3; ++frame) {
        driver.Clear();
        for (int i = 0; i < QUADS; ++i)
            driver.DrawQuad(texture, PixelQuad(i % WIDTH, i / WIDTH), ColourOf(i), BLEND_MASK);
        const RgbaImage image = driver.ReadBackBuffer();
        int wrong = 0;
        for (int i = 0; i < QUADS; ++i) wrong += PixelAt(image, i % WIDTH, i / WIDTH) == ColourOf(i) ? 0 : 1;
        EXPECT_EQ(wrong, 0) << "frame " << frame;
        EXPECT_EQ(PixelAt(image, QUADS % WIDTH, QUADS / WIDTH), (Rgb8{0, 0, 0}));
        driver.Present();
    }
}

TEST(VulkanDriver, AFrameGoesOnAfterAReadBack) {
    Opened opened = Open();
    RenderDriver& driver = *opened.driver;
    const int texture = driver.CreateTexture(WhiteTexel());
    driver.Clear();
    driver.DrawQuad(texture, PixelQuad(10, 10), Rgb8{200, 0, 0}, BLEND_SOLID);
    const RgbaImage first = driver.ReadBackBuffer();
    EXPECT_EQ(PixelAt(first, 10, 10), (Rgb8{200, 0, 0}));
    EXPECT_EQ(PixelAt(first, 20, 20), (Rgb8{0, 0, 0}));
    // Added on what the read-back left, in a mode whose result depends on it.
    driver.DrawQuad(texture, PixelQuad(10, 10), Rgb8{0, 50, 0}, BLEND_ADD);
    driver.DrawQuad(texture, PixelQuad(20, 20), Rgb8{0, 0, 90}, BLEND_SOLID);
    const RgbaImage second = driver.ReadBackBuffer();
    EXPECT_EQ(PixelAt(second, 10, 10), (Rgb8{200, 50, 0}));
    EXPECT_EQ(PixelAt(second, 20, 20), (Rgb8{0, 0, 90}));
    driver.Present();
    // The next frame starts from a clear screen again.
    driver.Clear();
    EXPECT_EQ(PixelAt(driver.ReadBackBuffer(), 10, 10), (Rgb8{0, 0, 0}));
    driver.Present();
}

// One failing result of one call, at its n-th answer; the device's own answers otherwise.
DriverTestHooks FailingAt(DriverCall failing, int nth, VkResult result, int* answers) {
    DriverTestHooks hooks = ValidatedVulkanHooks();
    hooks.resultFilter = [=](DriverCall call, long real) -> long {
        if (call != failing) return real;
        return ++*answers == nth ? static_cast<long>(result) : real;
    };
    return hooks;
}

// Draws a red pixel in a frame and says whether the next frame's read-back shows it drawn again.
bool DrawsAfterwards(RenderDriver& driver, int texture) {
    driver.Clear();
    driver.DrawQuad(texture, PixelQuad(5, 5), Rgb8{255, 0, 0}, BLEND_SOLID);
    const bool drawn = PixelAt(driver.ReadBackBuffer(), 5, 5) == Rgb8{255, 0, 0};
    driver.Present();
    return drawn;
}

TEST(VulkanDriverFailures, AnOutOfDateOrSuboptimalSwapChainIsRebuiltAndDrawingGoesOn) {
    struct Case {
        DriverCall call;
        VkResult result;
        bool secondShown;  // whether the second frame's present showed it (LastPresentShown)
    };
    // Only a present out of date shows nothing; a suboptimal one presented, and an acquire that failed
    // is followed by a rebuild and an image of the new swap chain.
    const Case cases[] = {
        {DriverCall::Present, VK_ERROR_OUT_OF_DATE_KHR, false},
        {DriverCall::Present, VK_SUBOPTIMAL_KHR, true},
        {DriverCall::AcquireNextImage, VK_ERROR_OUT_OF_DATE_KHR, true},
        {DriverCall::AcquireNextImage, VK_SUBOPTIMAL_KHR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.call));
        SCOPED_TRACE(VkResultName(c.result));
        int answers = 0;
        Opened opened = Open(FailingAt(c.call, 2, c.result, &answers));
        const int texture = opened.driver->CreateTexture(WhiteTexel());
        EXPECT_TRUE(opened.driver->LastPresentShown()) << "before any present";
        for (int frame = 0; frame < 4; ++frame) {
            EXPECT_TRUE(DrawsAfterwards(*opened.driver, texture)) << frame;
            EXPECT_EQ(opened.driver->LastPresentShown(), frame != 1 || c.secondShown) << frame;
        }
        EXPECT_GE(answers, 2);
    }
}

// A window without area, played through volk's entry point once the driver is open: while
// `minimised`, the surface's capabilities say 0 x 0 as Windows' do for a minimised window. Each query
// is counted (the swap chain asks once per rebuild).
struct MinimisedSurface {
    static inline PFN_vkGetPhysicalDeviceSurfaceCapabilitiesKHR real = nullptr;
    static inline bool minimised = false;
    static inline int queries = 0;

    static VKAPI_ATTR VkResult VKAPI_CALL Capabilities(VkPhysicalDevice device, VkSurfaceKHR surface,
                                                       VkSurfaceCapabilitiesKHR* out) {
        ++queries;
        const VkResult result = real(device, surface, out);
        if (minimised) out->currentExtent = out->minImageExtent = out->maxImageExtent = VkExtent2D{0, 0};
        return result;
    }
};

// The swap chain found out of date while the window is minimised is rebuilt once a frame, not at
// every draw; the frames show nothing until the window has area again, and then drawing goes on.
TEST(VulkanDriverFailures, AMinimisedWindowsSwapChainIsLookedForOnceAFrame) {
    int answers = 0;
    Opened opened = Open(FailingAt(DriverCall::Present, 1, VK_ERROR_OUT_OF_DATE_KHR, &answers));
    MinimisedSurface::real = vkGetPhysicalDeviceSurfaceCapabilitiesKHR;
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR = &MinimisedSurface::Capabilities;
    const int texture = opened.driver->CreateTexture(WhiteTexel());
    opened.driver->Clear();
    MinimisedSurface::minimised = true;
    opened.driver->Present();  // out of date
    EXPECT_FALSE(opened.driver->LastPresentShown());

    for (int frame = 0; frame < 3; ++frame) {
        const int before = MinimisedSurface::queries;
        opened.driver->Clear();
        for (int quad = 0; quad < 50; ++quad)
            opened.driver->DrawQuad(texture, PixelQuad(quad, 5), Rgb8{255, 0, 0}, BLEND_SOLID);
        opened.driver->Present();
        EXPECT_EQ(MinimisedSurface::queries - before, 1) << frame;
        EXPECT_FALSE(opened.driver->LastPresentShown()) << frame;
    }
    MinimisedSurface::minimised = false;
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(DrawsAfterwards(*opened.driver, texture)) << frame;
        EXPECT_TRUE(opened.driver->LastPresentShown()) << frame;
    }
    opened.driver.reset();
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR = MinimisedSurface::real;
}

TEST(VulkanDriverFailures, ALostDeviceOrAFailingCallIsNamedWithItsResult) {
    struct Case {
        DriverCall call;
        VkResult result;
        const char* message;
    };
    const Case cases[] = {
        {DriverCall::QueueSubmit, VK_ERROR_DEVICE_LOST, "vkQueueSubmit failed: VK_ERROR_DEVICE_LOST"},
        {DriverCall::Present, VK_ERROR_DEVICE_LOST, "vkQueuePresentKHR failed: VK_ERROR_DEVICE_LOST"},
        {DriverCall::Present, VK_ERROR_SURFACE_LOST_KHR,
         "vkQueuePresentKHR failed: VK_ERROR_SURFACE_LOST_KHR"},
        {DriverCall::AcquireNextImage, VK_ERROR_DEVICE_LOST,
         "vkAcquireNextImageKHR failed: VK_ERROR_DEVICE_LOST"},
        {DriverCall::AcquireNextImage, VK_TIMEOUT, "vkAcquireNextImageKHR failed: VK_TIMEOUT"},
        {DriverCall::WaitForFences, VK_TIMEOUT, "vkWaitForFences failed: VK_TIMEOUT"},
        {DriverCall::WaitForFences, VK_ERROR_DEVICE_LOST, "vkWaitForFences failed: VK_ERROR_DEVICE_LOST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        int answers = 0;
        Opened opened = Open(FailingAt(c.call, 3, c.result, &answers));
        const int texture = opened.driver->CreateTexture(WhiteTexel());
        std::string caught;
        try {
            for (int frame = 0; frame < 5; ++frame) {
                opened.driver->Clear();
                opened.driver->DrawQuad(texture, PixelQuad(1, 1), Rgb8{1, 2, 3}, BLEND_MASK);
                opened.driver->Present();
            }
        } catch (const PlatformError& error) {
            caught = error.what();
        }
        EXPECT_EQ(caught, c.message);
    }
}

}  // namespace
