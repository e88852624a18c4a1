// What the Direct3D 11 and 12 back ends share of DXGI: dxgi.dll loaded at run time with a factory
// from it, the adapter's description as RendererInfo, a flip-model swap chain on the program's
// window, and a failed call on a removed device turned into one PlatformError. The header names no
// Direct3D version and includes no Windows header: the interfaces are declared here and used through
// the DXGI headers by the back end's own sources.
//
// Frame latency (at most two frames queued, as the Vulkan driver's two frames in flight, so that
// frame times compare): on a Direct3D 11 device the swap chain sets it on the device
// (IDXGIDevice1::SetMaximumFrameLatency), where Present itself blocks while two frames are queued;
// on a Direct3D 12 queue there is no DXGI device, so the swap chain is made with a frame-latency
// waitable object (IDXGISwapChain2::SetMaximumFrameLatency) that the back end waits for before it
// records a frame (WaitForFrameLatency). That wait is bounded: a present that never completes (a hung
// or removed device) ends the program with one line instead of leaving a window that cannot close.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gfx2d/render_driver.h"
#include "platform/platform_error.h"
#include "platform/win32/com_ptr.h"

struct IUnknown;
struct IDXGIFactory2;
struct IDXGIAdapter1;
struct IDXGISwapChain1;

// The reason the device gives for its removal (ID3D11Device::GetDeviceRemovedReason,
// ID3D12Device::GetDeviceRemovedReason), asked for only once a call has failed.
using DeviceRemovedReason = std::function<long()>;

// "<call> failed: <HRESULT>" and, when the result says the device was removed, reset or hung,
// "; device removed: <reason's HRESULT>" (the reason asked for then; none when reason is empty).
PlatformError DxgiCallError(const char* call, long result, const DeviceRemovedReason& reason);

// True for the results that mean the device is gone (DXGI_ERROR_DEVICE_REMOVED, _RESET, _HUNG,
// DXGI_ERROR_DRIVER_INTERNAL_ERROR).
bool IsDeviceRemovedResult(long result);

// dxgi.dll (loaded once per process, never imported) and one IDXGIFactory2 from it. Throws
// PlatformError: "no DXGI on this system: ..." when the DLL or its entry points are missing.
class DxgiFactory {
public:
    DxgiFactory();
    // The factory that made `device`'s adapter (an IDXGIDevice, as every Direct3D 11 device is):
    // a swap chain must come from the factory of its device.
    static DxgiFactory OfDevice(IUnknown* device);
    // The factory that made `adapter` (IDXGIAdapter::GetParent).
    static DxgiFactory OfAdapter(IDXGIAdapter1* adapter);
    ~DxgiFactory();
    DxgiFactory(DxgiFactory&&) noexcept;
    DxgiFactory& operator=(DxgiFactory&&) noexcept;

    IDXGIFactory2* Get() const { return factory_.Get(); }
    // Whether flip-model swap chains may tear (IDXGIFactory5::CheckFeatureSupport); false where the
    // factory cannot say.
    bool TearingSupported() const { return tearingSupported_; }
    // The adapters in the program's order of preference (DxgiAdapterInPreferenceOrder: the
    // high-performance GPU first where DXGI can say), software adapters (WARP, Microsoft's Basic
    // Render Driver) passed over; null after the last.
    ComPtr<IDXGIAdapter1> HardwareAdapter(unsigned index) const;
    // The software rasteriser's adapter (IDXGIFactory4::EnumWarpAdapter); null where the factory
    // does not offer it.
    ComPtr<IDXGIAdapter1> WarpAdapter() const;

private:
    explicit DxgiFactory(ComPtr<IDXGIFactory2> factory);
    ComPtr<IDXGIFactory2> factory_;
    bool tearingSupported_ = false;
};

// What DXGI_ADAPTER_DESC1 says of an adapter.
struct DxgiAdapterFacts {
    std::string description;  // UTF-8
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
    std::uint64_t dedicatedVideoMemory = 0;  // bytes
    bool software = false;                   // WARP or Microsoft's Basic Render Driver
    std::uint64_t luid = 0;                  // AdapterLuid: HighPart in the upper 32 bits
};

// Throws PlatformError naming the failed call.
DxgiAdapterFacts DescribeDxgiAdapter(IDXGIAdapter1* adapter);
// The adapter of a Direct3D 11 device (an IDXGIDevice). Throws PlatformError.
ComPtr<IDXGIAdapter1> AdapterOfDevice(IUnknown* device);

// The facts as RendererInfo for `api`: renderer = the description, vendor by id, device type "CPU"
// for a software adapter, driver = its dedicated video memory. Version and presentation are the back
// end's to fill.
RendererInfo DxgiRendererInfo(const DxgiAdapterFacts& facts, const char* api);

struct DxgiSwapChainSetup {
    void* window = nullptr;  // HWND
    int width = 0;
    int height = 0;
    // An ID3D11Device or an ID3D12CommandQueue.
    IUnknown* deviceOrQueue = nullptr;
    DeviceRemovedReason removedReason;
    // Sees every Present's answer and returns the one the swap chain acts on, so that a test can
    // remove a healthy device. Empty: the answers stand.
    std::function<long(long result)> presentFilter;
};

// A flip-model swap chain (FLIP_DISCARD, else FLIP_SEQUENTIAL) of three B8G8R8A8_UNORM buffers on the
// window, presenting with sync interval 0, tearing where the factory allows it. DXGI is kept out of
// the window's messages (no Alt+Enter full screen).
class DxgiSwapChain {
public:
    // In a composed window the compositor keeps the buffer on screen until its next refresh; with
    // two buffers and two frames queued, Present(0) waits for it and the rate drifts towards the
    // refresh rate. A third leaves one to draw into (Microsoft's DirectX-Graphics-Samples maintainers:
    // with more back buffers than queued frames "the throttling will go away").
    static constexpr unsigned BUFFER_COUNT = 3;
    static constexpr unsigned MAXIMUM_FRAME_LATENCY = 2;
    // The longest a frame may wait for the latency object before the device is taken for hung.
    static constexpr unsigned long FRAME_LATENCY_TIMEOUT_MS = 30 * 1000;

    // Throws PlatformError naming the failed call.
    DxgiSwapChain(const DxgiFactory& factory, DxgiSwapChainSetup setup);
    ~DxgiSwapChain();
    DxgiSwapChain(const DxgiSwapChain&) = delete;
    DxgiSwapChain& operator=(const DxgiSwapChain&) = delete;

    IDXGISwapChain1* Get() const { return swapChain_.Get(); }
    bool Tearing() const { return tearing_; }
    // "flip discard" or "flip sequential".
    const char* SwapEffectName() const;
    // How frames reach the screen, for RendererInfo::presentation.
    std::string Presentation() const;

    // Blocks until fewer than MAXIMUM_FRAME_LATENCY frames are queued, where the latency is kept by a
    // waitable object (a Direct3D 12 queue); returns at once on a Direct3D 11 device. Waits in slices
    // and asks the device for a removal between them; throws DxgiCallError for a removed device, and
    // for one still not ready after FRAME_LATENCY_TIMEOUT_MS.
    void WaitForFrameLatency();
    // Present(0, ALLOW_TEARING when tearing). Throws DxgiCallError("IDXGISwapChain::Present", ...).
    void Present();
    // False when the last Present answered DXGI_STATUS_OCCLUDED: nothing of the window was visible.
    bool LastShown() const { return lastShown_; }

private:
    DxgiSwapChainSetup setup_;
    ComPtr<IDXGISwapChain1> swapChain_;
    bool tearing_ = false;
    bool flipDiscard_ = true;
    bool lastShown_ = true;
    void* latencyWaitable_ = nullptr;  // HANDLE, owned
};
