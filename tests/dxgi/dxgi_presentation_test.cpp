// DXGI as the Direct3D 11 and 12 back ends use it: the words for a removed device, adapters as
// RendererInfo, and a flip-model swap chain on a Direct3D 11 device on a real window.
#include "platform/win32/windows_include.h"
#include <d3d11.h>
#include <dxgi1_2.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/dxgi/dxgi_presentation.h"
#include "platform/win32/system_library.h"
#include "platform/window/window.h"

namespace {

// Covers four steps on the way to the screen: the text of a failed call, adapter facts turned into
// renderer words, the system's own adapter list, and presenting to a window. The first two tests
// work on made-up values alone; the other two ask DXGI for adapter 0, and the last builds a device
// on it with CreateDevice. That last test never loses its device: two flags, captured by reference
// in the present filter, change what Present is told, so the order in which they are set and
// cleared decides each outcome.
TEST(DxgiCallError, NamesTheCallItsResultAndTheReasonForARemovedDevice) {
    int asked = 0;
    const DeviceRemovedReason hung = [&asked] {
        ++asked;
        return static_cast<long>(DXGI_ERROR_DEVICE_HUNG);
    };
    EXPECT_STREQ(DxgiCallError("IDXGISwapChain::Present", DXGI_ERROR_DEVICE_REMOVED, hung).what(),
                 "IDXGISwapChain::Present failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); device removed: "
                 "0x887A0006 (DXGI_ERROR_DEVICE_HUNG)");
    // The callback runs while the message is built, once for this error, and its answer supplies
    // the part after "device removed".
    EXPECT_EQ(asked, 1);
    // A device that was reset or hung is gone as well; any other failure is the call's own.
    EXPECT_NE(std::string(DxgiCallError("Map", DXGI_ERROR_DEVICE_RESET, hung).what()).find("device removed"),
              std::string::npos);
    EXPECT_STREQ(DxgiCallError("Map", E_INVALIDARG, hung).what(), "Map failed: 0x80070057 (E_INVALIDARG)");
    // The count went from 1 to 2 for DXGI_ERROR_DEVICE_RESET and stayed there for E_INVALIDARG, so
    // an ordinary failure does not ask for a reason.
    EXPECT_EQ(asked, 2);
    // An empty callback is allowed: the message then ends after the call's own result, even for a
    // removed device.
    EXPECT_STREQ(DxgiCallError("Map", DXGI_ERROR_DEVICE_REMOVED, {}).what(),
                 "Map failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED)");
}

TEST(DxgiRendererInfo, FlagsMicrosoftsBasicRenderDriverAsACpu) {
    DxgiAdapterFacts facts;
    facts.description = "Microsoft Basic Render Driver";
    facts.vendorId = 0x1414;
    facts.deviceId = 0x8c;
    facts.software = true;
    facts.dedicatedVideoMemory = 0;
    const RendererInfo info = DxgiRendererInfo(facts, "Direct3D 11");
    EXPECT_EQ(info.api, "Direct3D 11");
    EXPECT_EQ(info.renderer, "Microsoft Basic Render Driver");
    EXPECT_EQ(info.vendor, "Microsoft");
    EXPECT_EQ(info.deviceType, "CPU");
    EXPECT_EQ(info.driver, "0 MB dedicated video memory");

    // This description names no maker, so "NVIDIA" has to come from vendor id 0x10DE. The memory
    // is in bytes: 10240 << 20 must come back as 10240 MB.
    facts = {"GPU \xC3\xA9", 0x10DE, 0x2204, 10240ull << 20, false};
    const RendererInfo gpu = DxgiRendererInfo(facts, "Direct3D 12");
    EXPECT_EQ(gpu.vendor, "NVIDIA");
    EXPECT_EQ(gpu.deviceType, "");
    EXPECT_EQ(gpu.driver, "10240 MB dedicated video memory");
}

// Wine's DXGI offers its own adapter on the display's renderer (hardware, as far as DXGI says).
TEST(DxgiFactory, FindsAHardwareAdapterAndDescribesIt) {
    const DxgiFactory factory;
    const ComPtr<IDXGIAdapter1> adapter = factory.HardwareAdapter(0);
    ASSERT_TRUE(adapter);
    const DxgiAdapterFacts facts = DescribeDxgiAdapter(adapter.Get());
    EXPECT_FALSE(facts.description.empty());
    EXPECT_NE(facts.vendorId, 0u);
    EXPECT_FALSE(facts.software);
    // The adapter list ends.
    unsigned count = 0;
    while (factory.HardwareAdapter(count)) ++count;
    // The loop stops at the first index that gives null, so count is the number of hardware
    // adapters, adapter 0 included.
    EXPECT_GE(count, 1u);
    EXPECT_LT(count, 64u);
}

// Holds one reference to each object and drops both when it goes out of scope, so raw pointers
// taken from it must not outlive it.
struct D3D11Device {
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

// Finds D3D11CreateDevice at run time instead of linking to it. Either failure throws
// PlatformError, so a caller never gets an empty device.
D3D11Device CreateDevice(IDXGIAdapter1* adapter) {
    std::string whyNot;
    const auto create =
        SystemLibraryFunction<PFN_D3D11_CREATE_DEVICE>("d3d11.dll", "D3D11CreateDevice", whyNot);
    if (create == nullptr) throw PlatformError(whyNot);
    D3D11Device created;
    // An adapter chosen by the caller goes with D3D_DRIVER_TYPE_UNKNOWN; Direct3D refuses the call
    // with E_INVALIDARG if another driver type is given beside it. The null feature levels ask for
    // the default list.
    const HRESULT result = create(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                  created.device.Put(), nullptr, created.context.Put());
    if (FAILED(result)) throw PlatformError("D3D11CreateDevice failed");
    return created;
}

// If GetBuffer fails, the test is marked failed and a zeroed description comes back, so the caller
// compares a width of 0 instead of using a null texture. The buffer reference is dropped on
// return.
D3D11_TEXTURE2D_DESC BackBufferDescription(IDXGISwapChain1* swapChain) {
    ComPtr<ID3D11Texture2D> buffer;
    EXPECT_TRUE(SUCCEEDED(
        swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(buffer.Put()))));
    D3D11_TEXTURE2D_DESC description{};
    if (buffer) buffer->GetDesc(&description);
    return description;
}

TEST(DxgiSwapChain, PresentsAndNamesARemovedDevice) {
    const std::unique_ptr<Window> window = OpenDesktopWindow("dxgi swap chain", 320, 240);
    const DxgiFactory factory;
    const ComPtr<IDXGIAdapter1> adapter = factory.HardwareAdapter(0);
    ASSERT_TRUE(adapter);
    // Declared before the swap chain, so it is destroyed after it, and the raw device pointer the
    // callbacks below use stays valid for as long as they can be called.
    const D3D11Device d3d = CreateDevice(adapter.Get());
    ID3D11Device* device = d3d.device.Get();

    bool removeNext = false;
    bool occludedNext = false;
    DxgiSwapChainSetup setup;
    setup.window = window->NativeHandle();
    setup.width = 320;
    setup.height = 240;
    setup.deviceOrQueue = device;
    setup.removedReason = [device] { return static_cast<long>(device->GetDeviceRemovedReason()); };
    // Occlusion is looked at first and wins if both flags are set. With both false the real result
    // passes through. DXGI_STATUS_OCCLUDED is a success code, which is why that case must not
    // throw.
    setup.presentFilter = [&removeNext, &occludedNext](long result) {
        if (occludedNext) return static_cast<long>(DXGI_STATUS_OCCLUDED);
        return removeNext ? static_cast<long>(DXGI_ERROR_DEVICE_REMOVED) : result;
    };
    DxgiSwapChain swapChain(factory, setup);

    EXPECT_EQ(swapChain.Tearing(), factory.TearingSupported());
    DXGI_SWAP_CHAIN_DESC1 description{};
    ASSERT_TRUE(SUCCEEDED(swapChain.Get()->GetDesc1(&description)));
    // Three: one on screen, one queued, one to draw into.
    EXPECT_EQ(description.BufferCount, 3u);
    EXPECT_EQ(description.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    // Either flip effect will do, as FLIP_DISCARD needs a newer Windows than FLIP_SEQUENTIAL.
    EXPECT_TRUE(description.SwapEffect == DXGI_SWAP_EFFECT_FLIP_DISCARD ||
                description.SwapEffect == DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL);
    // Position 0 means that the presentation text starts with the effect's name.
    EXPECT_EQ(swapChain.Presentation().find(swapChain.SwapEffectName()), 0u);
    // The device keeps the frame latency.
    ComPtr<IDXGIDevice1> dxgiDevice;
    ASSERT_TRUE(SUCCEEDED(
        device->QueryInterface(__uuidof(IDXGIDevice1), reinterpret_cast<void**>(dxgiDevice.Put()))));
    UINT latency = 0;
    ASSERT_TRUE(SUCCEEDED(dxgiDevice->GetMaximumFrameLatency(&latency)));
    // DXGI's default is 3, so a 2 shows that the value was set.
    EXPECT_EQ(latency, 2u);

    EXPECT_EQ(BackBufferDescription(swapChain.Get()).Width, 320u);
    EXPECT_TRUE(swapChain.LastShown()) << "before any present";
    for (int frame = 0; frame < 3; ++frame) {
        swapChain.WaitForFrameLatency();
        EXPECT_NO_THROW(swapChain.Present());
        EXPECT_TRUE(swapChain.LastShown()) << frame;
    }
    // An occluded window's present succeeds and shows nothing; the next one shows again.
    occludedNext = true;
    EXPECT_NO_THROW(swapChain.Present());
    EXPECT_FALSE(swapChain.LastShown());
    // Cleared before the next present, or the filter would go on reporting the window as hidden.
    occludedNext = false;
    swapChain.WaitForFrameLatency();
    EXPECT_NO_THROW(swapChain.Present());
    EXPECT_TRUE(swapChain.LastShown());

    // The reason is the device's own answer: a healthy device says S_OK.
    removeNext = true;
    try {
        swapChain.Present();
        ADD_FAILURE() << "a removed device's Present did not throw";
    } catch (const PlatformError& error) {
        // The filter changed Present's result only. The reason comes from GetDeviceRemovedReason
        // on a device that still works, hence 0x00000000 beside a removed-device error.
        EXPECT_STREQ(
            error.what(),
            "IDXGISwapChain::Present failed: 0x887A0005 (DXGI_ERROR_DEVICE_REMOVED); device removed: "
            "0x00000000 (S_OK)");
    }
}

}  // namespace
