// What only the Direct3D 12 driver has: a device removed in the middle of a run, played through its
// result filter on a healthy device. Each call the driver acts on, answered DXGI_ERROR_DEVICE_REMOVED
// from the third frame on, ends the frame loop with one PlatformError naming the call, the HRESULT and
// the device's own removal reason (S_OK here: the device is still there), and the driver then closes
// without waiting for work that will never finish. And the swap chain as the driver makes it on its
// queue, read back from DXGI. Its pixels are the shared scenes in tests/render.
#include "platform/win32/windows_include.h"
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include <d3d12.h>
#include <dxgi1_3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/d3d12/d3d12_driver.h"
#include "platform/dxgi/dxgi_presentation.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/system_library.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/window/window.h"

namespace {

constexpr long DEVICE_REMOVED = static_cast<long>(0x887A0005);  // DXGI_ERROR_DEVICE_REMOVED

struct RemovalCase {
    const char* name;
    DriverCall call;
    const char* message;
};

class D3D12DeviceRemoved : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(D3D12DeviceRemoved, EndsTheRunWithOneLineNamingTheCallAndTheReason) {
    const RemovalCase c = GetParam();
    int frame = 0;
    DriverTestHooks hooks;
    hooks.resultFilter = [&](DriverCall call, long result) {
        return call == c.call && frame >= 2 ? DEVICE_REMOVED : result;
    };
    std::unique_ptr<Window> window = OpenDesktopWindow("device removed", 800, 600);
    std::unique_ptr<RenderDriver> driver = CreateDirect3D12Driver(*window, hooks);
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
            "Close", DriverCall::Close,
            "Close failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); device removed: 0x00000000 (S_OK)"},
        RemovalCase{
            "Signal", DriverCall::Signal,
            "Signal failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); device removed: 0x00000000 (S_OK)"},
        RemovalCase{"Present", DriverCall::Present,
                    "IDXGISwapChain::Present failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); device removed: "
                    "0x00000000 (S_OK)"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The swap chain as the driver makes it on its queue, read back from DXGI: three flip-model buffers,
// so that one is free while the compositor shows one and a second waits, and a frame latency of two
// kept by the waitable object, whose wait is bounded. (The driver's frames through all three buffers
// are tests/render's.)
TEST(D3D12SwapChain, HasThreeBuffersAndAFrameLatencyOfTwo) {
    std::unique_ptr<Window> window = OpenDesktopWindow("swap chain", 800, 600);
    std::string whyNot;
    const auto create = SystemLibraryFunction<PFN_D3D12_CREATE_DEVICE>("d3d12.dll", "D3D12CreateDevice", whyNot);
    ASSERT_NE(create, nullptr) << whyNot;
    const DxgiFactory factory;
    const ComPtr<IDXGIAdapter1> adapter = factory.HardwareAdapter(0);
    ASSERT_TRUE(adapter);
    ComPtr<ID3D12Device> device;
    ASSERT_TRUE(SUCCEEDED(create(adapter.Get(), D3D_FEATURE_LEVEL_11_0, __uuidof(ID3D12Device),
                                 reinterpret_cast<void**>(device.Put()))));
    D3D12_COMMAND_QUEUE_DESC queueDescription{};
    queueDescription.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
    ComPtr<ID3D12CommandQueue> queue;
    ASSERT_TRUE(SUCCEEDED(device->CreateCommandQueue(&queueDescription, __uuidof(ID3D12CommandQueue),
                                                     reinterpret_cast<void**>(queue.Put()))));

    DxgiSwapChainSetup setup;
    setup.window = window->NativeHandle();
    setup.width = 800;
    setup.height = 600;
    setup.deviceOrQueue = queue.Get();
    bool hung = false;
    setup.removedReason = [&device, &hung] {
        return hung ? static_cast<long>(0x887A0006) : static_cast<long>(device->GetDeviceRemovedReason());
    };
    DxgiSwapChain swapChain(DxgiFactory::OfAdapter(adapter.Get()), setup);

    DXGI_SWAP_CHAIN_DESC1 description{};
    ASSERT_TRUE(SUCCEEDED(swapChain.Get()->GetDesc1(&description)));
    EXPECT_EQ(description.BufferCount, 3u);
    EXPECT_NE(description.Flags & DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT, 0u);
    ComPtr<IDXGISwapChain2> swapChain2;
    ASSERT_TRUE(SUCCEEDED(swapChain.Get()->QueryInterface(__uuidof(IDXGISwapChain2),
                                                          reinterpret_cast<void**>(swapChain2.Put()))));
    UINT latency = 0;
    ASSERT_TRUE(SUCCEEDED(swapChain2->GetMaximumFrameLatency(&latency)));
    EXPECT_EQ(latency, 2u);
    // Nothing is queued yet: the first frame's wait returns.
    EXPECT_NO_THROW(swapChain.WaitForFrameLatency());

    // Frames that wait without presenting use up the latency; the wait that then blocks asks the
    // device between its slices and, the device being hung, ends in one line instead of waiting on.
    hung = true;
    try {
        for (int frame = 0; frame < 4; ++frame) swapChain.WaitForFrameLatency();
        ADD_FAILURE() << "four waits without a present never blocked";
    } catch (const PlatformError& error) {
        EXPECT_STREQ(error.what(),
                     "waiting for the swap chain's frame latency failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); "
                     "device removed: 0x887A0006 (DXGI_ERROR_DEVICE_HUNG)");
    }
}

}  // namespace
