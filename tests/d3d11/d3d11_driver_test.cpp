// What only the Direct3D 11 driver has: a removed device (driven through its result filter on a
// healthy device), its texture limit and description, the vertex ring's wrap within a frame, and its
// reset after a tool drew through the same context. Its pixels are the shared scenes in tests/render.
#include "platform/win32/windows_include.h"
#include <d3d11.h>
#include <dxgi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d11/d3d11_driver.h"
#include "platform/gfx2d/native_device.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/window/window.h"
#include "tests/support/pixel_quads.h"

namespace {

constexpr Rgb8 WHITE_RGB{255, 255, 255};

struct Opened {
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderDriver> driver;
};

Opened Open(DriverTestHooks hooks = {}) {
    Opened opened;
    opened.window = OpenDesktopWindow("spritebench Direct3D 11 tests", 320, 240);
    opened.driver = CreateDirect3D11Driver(*opened.window, std::move(hooks));
    return opened;
}

std::string ThrownBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const PlatformError& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

TEST(D3D11Driver, ARemovedDeviceNamesTheCallItsResultAndTheReason) {
    bool removed = false;
    DriverTestHooks hooks;
    hooks.resultFilter = [&removed](DriverCall call, long result) -> long {
        if (!removed) return result;
        return call == DriverCall::GetDeviceRemovedReason ? DXGI_ERROR_DEVICE_HUNG : DXGI_ERROR_DEVICE_REMOVED;
    };
    Opened opened = Open(hooks);
    RenderDriver& driver = *opened.driver;
    const int texture = driver.CreateTexture(SolidTexel(255, 255, 255, 255));
    driver.Clear();
    driver.DrawQuad(texture, RectQuad(0, 0, 4, 4), WHITE_RGB, BLEND_SOLID);
    driver.Present();

    removed = true;
    driver.Clear();
    EXPECT_EQ(ThrownBy([&] { driver.DrawQuad(texture, RectQuad(0, 0, 4, 4), WHITE_RGB, BLEND_SOLID); }),
              "ID3D11DeviceContext::Map failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); device removed: "
              "0x887A0006 (DXGI_ERROR_DEVICE_HUNG)");
    EXPECT_EQ(ThrownBy([&] { driver.Present(); }),
              "IDXGISwapChain::Present failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); device removed: "
              "0x887A0006 (DXGI_ERROR_DEVICE_HUNG)");
}

TEST(D3D11Driver, DescribesItsAdapterFeatureLevelAndSwapChainAndRefusesTexturesBeyondItsLevel) {
    Opened opened = Open();
    const RendererInfo info = opened.driver->Describe();
    EXPECT_EQ(info.api, "Direct3D 11");
    EXPECT_FALSE(info.renderer.empty());
    EXPECT_NE(info.vendorId, 0u);
    // "feature level 11_1", "feature level 10_0", ...
    ASSERT_EQ(info.version.rfind("feature level 1", 0), 0u) << info.version;
    EXPECT_EQ(info.presentation.rfind("flip ", 0), 0u) << info.presentation;

    // The limits of Direct3D's feature levels: 8192 below 11_0, 16384 from it.
    const bool level11 = info.version >= "feature level 11_0";
    const int side = level11 ? 16384 : 8192;
    RgbaImage wide;
    wide.width = side + 1;
    wide.height = 1;
    wide.pixels.assign(static_cast<std::size_t>(wide.width) * 4, 255);
    EXPECT_EQ(ThrownBy([&] { opened.driver->CreateTexture(wide); }),
              "cannot create a " + std::to_string(side + 1) +
                  " x 1 texture: larger than the Direct3D 11 limit of " + std::to_string(side) + " x " +
                  std::to_string(side));
    wide.width = side;
    wide.pixels.resize(static_cast<std::size_t>(side) * 4);
    EXPECT_NO_THROW(opened.driver->CreateTexture(wide));
}

// More quads than the vertex ring holds (it wraps with a discard, mid-frame): every one lands, each on
// its own pixel with its own colour, none taking another's vertices.
TEST(D3D11Driver, EveryQuadOfAFrameLandsWhenTheRingWrapsWithinIt) {
    Opened opened = Open();
    RenderDriver& driver = *opened.driver;
    const int texture = driver.CreateTexture(SolidTexel(255, 255, 255, 255));
    constexpr int QUADS = 320 * 30;  // more than twice the ring
    const auto colourOf = [](int i) {
        return Rgb8{static_cast<std::uint8_t>(i % 251 + 1), static_cast<std::uint8_t>(i / 251 % 251 + 1), 7};
    };
    for (int frame = 0; frame < 2; ++frame) {
        driver.Clear();
        for (int i = 0; i < QUADS; ++i)
            driver.DrawQuad(texture, RectQuad(static_cast<float>(i % 320), static_cast<float>(i / 320), 1, 1),
                            colourOf(i), i % 3 == 0 ? BLEND_SOLID : BLEND_ADD);
        const RgbaImage image = driver.ReadBackBuffer();
        int wrong = 0;
        for (int i = 0; i < QUADS; ++i) {
            const Rgb8 c = colourOf(i);
            if (RgbAt(image, i % 320, i / 320) != std::vector<int>{c.r, c.g, c.b}) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "frame " << frame;
        EXPECT_EQ(RgbAt(image, 0, 31), (std::vector<int>{0, 0, 0}));
        driver.Present();
    }
}

// A tool that drew through the driver's context left its own state; after ResetDeviceState the
// driver's next quads draw as if nothing had happened.
TEST(D3D11Driver, DrawsRightAfterAToolChangedTheContextAndResetIt) {
    Opened opened = Open();
    RenderDriver& driver = *opened.driver;
    const int red = driver.CreateTexture(SolidTexel(255, 0, 0, 255));
    driver.Clear();
    driver.DrawQuad(red, RectQuad(0, 0, 2, 2), WHITE_RGB, BLEND_ADD);
    const NativeDevice native = DriverNativeDevice(driver);
    auto* context = static_cast<ID3D11DeviceContext*>(native.commands);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(native.device, nullptr);
    context->ClearState();
    driver.ResetDeviceState();
    driver.DrawQuad(red, RectQuad(4, 0, 2, 2), WHITE_RGB, BLEND_ADD);
    const RgbaImage image = driver.ReadBackBuffer();
    EXPECT_EQ(RgbAt(image, 0, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(RgbAt(image, 4, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(RgbAt(image, 2, 0), (std::vector<int>{0, 0, 0}));
    driver.Present();
}

}  // namespace
