// What only the Direct3D 12 driver has: a device removed in the middle of a run, played through its
// result filter on a healthy device. Each call the driver acts on, answered DXGI_ERROR_DEVICE_REMOVED
// from the third frame on, ends the frame loop with one PlatformError naming the call, the HRESULT and
// the device's own removal reason (S_OK here: the device is still there), and the driver then closes
// without waiting for work that will never finish. And the tools' own device, given without the adapter
// it stands for, is refused. Its pixels are the shared scenes in tests/render.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/d3d12/d3d12_driver.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/window/window.h"

namespace {

constexpr long kDeviceRemoved = static_cast<long>(0x887A0005);  // DXGI_ERROR_DEVICE_REMOVED

struct RemovalCase {
    const char* name;
    D3D12Call call;
    const char* message;
};

class D3D12DeviceRemoved : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(D3D12DeviceRemoved, EndsTheRunWithOneLineNamingTheCallAndTheReason) {
    const RemovalCase c = GetParam();
    int frame = 0;
    D3D12DriverOptions options;
    options.resultFilter = [&](D3D12Call call, long result) {
        return call == c.call && frame >= 2 ? kDeviceRemoved : result;
    };
    std::unique_ptr<Window> window = OpenDesktopWindow("device removed", 800, 600);
    std::unique_ptr<RenderDriver> driver = CreateDirect3D12Driver(*window, options);
    RgbaImage white;
    white.width = 1;
    white.height = 1;
    white.pixels = {255, 255, 255, 255};
    const int texture = driver->CreateTexture(white);
    const ScreenQuad quad{{{0, 0, 0, 0}, {8, 0, 1, 0}, {8, 8, 1, 1}, {0, 8, 0, 1}}};

    std::string message;
    for (; frame < 6 && message.empty(); ++frame) {
        try {
            driver->Clear();
            driver->DrawQuad(texture, quad, Rgb8{255, 255, 255}, BLEND_MASK);
            driver->Present();
        } catch (const PlatformError& error) {
            message = error.what();
        }
    }
    EXPECT_EQ(frame, 3) << "the first frame answered 'removed' is the one that fails";
    EXPECT_EQ(message, c.message);
    driver.reset();  // closes without waiting for the frames that failed
}

INSTANTIATE_TEST_SUITE_P(
    Calls, D3D12DeviceRemoved,
    ::testing::Values(
        RemovalCase{
            "Close", D3D12Call::Close,
            "Close failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); device removed: 0x00000000 (S_OK)"},
        RemovalCase{
            "Signal", D3D12Call::Signal,
            "Signal failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); device removed: 0x00000000 (S_OK)"},
        RemovalCase{"Present", D3D12Call::Present,
                    "IDXGISwapChain::Present failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); device removed: "
                    "0x00000000 (S_OK)"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
