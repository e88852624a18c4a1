// DXGI through dxgi.dll loaded at run time: the factory, adapters, the flip-model swap chain and the
// words for a removed device.
#include "platform/dxgi/dxgi_presentation.h"

#include "platform/win32/windows_include.h"
#include <dxgi1_5.h>

#include <string>
#include <type_traits>
#include <utility>

#include "platform/dxgi/dxgi_adapters.h"
#include "platform/gfx2d/gpu_vendors.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/services/win32_text.h"
#include "platform/win32/hresult_text.h"
#include "platform/win32/system_library.h"

// Reaches DXGI at run time and turns its failures into PlatformError. A factory comes from the
// DLL, or from a device or adapter that already exists, and every route ends in the private
// constructor that probes tearing support. The factory then yields adapters, whose descriptions
// become facts and those facts a RendererInfo. It also makes the swap chain, which settles at
// construction whether the device or a waitable object limits queued frames; WaitForFrameLatency
// and Present act on that choice and on the tearing flag fixed there. Errors that mean a lost
// device pass through DxgiCallError, which adds the device's own reason.
static_assert(std::is_same_v<HRESULT, long>, "the DXGI header passes HRESULTs as long");

namespace {

using CreateFactory1 = HRESULT(WINAPI*)(REFIID, void**);
using CreateFactory2 = HRESULT(WINAPI*)(UINT, REFIID, void**);

std::string CannotSetUp(const std::string& what) {
    return "cannot set up DXGI: " + what;
}

}  // namespace

bool IsDeviceRemovedResult(long result) {
    return result == DXGI_ERROR_DEVICE_REMOVED || result == DXGI_ERROR_DEVICE_RESET ||
           result == DXGI_ERROR_DEVICE_HUNG || result == DXGI_ERROR_DRIVER_INTERNAL_ERROR;
}

// The reason callback runs only when the result is one of the device-removed codes and the
// callback is not empty, so an ordinary failure such as E_INVALIDARG yields just the failed call's
// text. WaitForFrameLatency relies on this by passing such a code itself when no DXGI call
// returned one.
PlatformError DxgiCallError(const char* call, long result, const DeviceRemovedReason& reason) {
    std::string message = FailedCallText(call, result);
    if (IsDeviceRemovedResult(result) && reason) message += "; device removed: " + HResultText(reason());
    return PlatformError(message);
}

// Only a missing CreateDXGIFactory2 leads to the older entry point; one that exists and fails
// throws at once. Both paths ask for IDXGIFactory2, so a system without that interface fails here
// and not later. The result is move-assigned from the private constructor, which is what fills in
// tearingSupported_.
DxgiFactory::DxgiFactory() {
    // CreateDXGIFactory2 (Windows 8.1 and later) hands out IDXGIFactory2 directly; before it,
    // CreateDXGIFactory1 and a query.
    std::string whyNot;
    IDXGIFactory2* factory = nullptr;
    HRESULT result = E_FAIL;
    if (const auto create2 =
            SystemLibraryFunction<CreateFactory2>("dxgi.dll", "CreateDXGIFactory2", whyNot)) {
        result = create2(0, __uuidof(IDXGIFactory2), reinterpret_cast<void**>(&factory));
        if (FAILED(result)) throw PlatformError(CannotSetUp(FailedCallText("CreateDXGIFactory2", result)));
    } else {
        std::string whyNot1;
        const auto create1 = SystemLibraryFunction<CreateFactory1>("dxgi.dll", "CreateDXGIFactory1", whyNot1);
        if (create1 == nullptr) throw PlatformError("no DXGI on this system: " + whyNot1);
        result = create1(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(&factory));
        if (FAILED(result)) throw PlatformError(CannotSetUp(FailedCallText("CreateDXGIFactory1", result)));
    }
    *this = DxgiFactory(ComPtr<IDXGIFactory2>(factory));
}

// Needs a non-null factory, since it is queried straight away. Tearing stays false when
// IDXGIFactory5 is missing, when the feature query fails, or when it succeeds and answers FALSE.
DxgiFactory::DxgiFactory(ComPtr<IDXGIFactory2> factory) : factory_(std::move(factory)) {
    IDXGIFactory5* factory5 = nullptr;
    if (SUCCEEDED(factory_->QueryInterface(__uuidof(IDXGIFactory5), reinterpret_cast<void**>(&factory5)))) {
        const ComPtr<IDXGIFactory5> owned(factory5);
        BOOL allowed = FALSE;
        tearingSupported_ = SUCCEEDED(owned->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &allowed,
                                                                 sizeof allowed)) &&
                            allowed != FALSE;
    }
}

DxgiFactory DxgiFactory::OfDevice(IUnknown* device) {
    // The temporary ComPtr lives until the end of the full expression, so the raw pointer stays
    // valid for the whole of OfAdapter.
    return OfAdapter(AdapterOfDevice(device).Get());
}

DxgiFactory DxgiFactory::OfAdapter(IDXGIAdapter1* adapter) {
    IDXGIFactory2* factory = nullptr;
    const HRESULT result = adapter->GetParent(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(&factory));
    if (FAILED(result)) throw PlatformError(CannotSetUp(FailedCallText("IDXGIAdapter::GetParent", result)));
    return DxgiFactory(ComPtr<IDXGIFactory2>(factory));
}

DxgiFactory::~DxgiFactory() = default;
DxgiFactory::DxgiFactory(DxgiFactory&&) noexcept = default;
DxgiFactory& DxgiFactory::operator=(DxgiFactory&&) noexcept = default;

// `index` counts hardware adapters, not DXGI's positions. With a software adapter at 0 and GPUs at
// 1 and 2, index 0 gives the adapter at 1, index 1 the one at 2, and index 2 runs off the list and
// gives null.
ComPtr<IDXGIAdapter1> DxgiFactory::HardwareAdapter(unsigned index) const {
    unsigned hardware = 0;
    for (UINT i = 0;; ++i) {
        ComPtr<IDXGIAdapter1> owned = DxgiAdapterInPreferenceOrder(factory_.Get(), i);
        if (!owned) return {};
        DXGI_ADAPTER_DESC1 description{};
        // An adapter that cannot be described is passed over without being counted, so it shifts
        // the later ones down instead of ending the search.
        if (FAILED(owned->GetDesc1(&description))) continue;
        const bool software = (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0 ||
                              IsMicrosoftBasicRenderDriver(description.VendorId, description.DeviceId);
        if (software) continue;
        if (hardware++ == index) return owned;
    }
}

// Both failures give null instead of throwing, so a caller has to test the result before using it.
ComPtr<IDXGIAdapter1> DxgiFactory::WarpAdapter() const {
    IDXGIFactory4* factory4 = nullptr;
    if (FAILED(factory_->QueryInterface(__uuidof(IDXGIFactory4), reinterpret_cast<void**>(&factory4))))
        return {};
    const ComPtr<IDXGIFactory4> owned(factory4);
    IDXGIAdapter1* adapter = nullptr;
    if (FAILED(owned->EnumWarpAdapter(__uuidof(IDXGIAdapter1), reinterpret_cast<void**>(&adapter))))
        return {};
    return ComPtr<IDXGIAdapter1>(adapter);
}

DxgiAdapterFacts DescribeDxgiAdapter(IDXGIAdapter1* adapter) {
    DXGI_ADAPTER_DESC1 description{};
    const HRESULT result = adapter->GetDesc1(&description);
    if (FAILED(result))
        throw PlatformError("cannot describe the DXGI adapter: " +
                            FailedCallText("IDXGIAdapter1::GetDesc1", result));
    DxgiAdapterFacts facts;
    // The view is first bounded by the fixed array and then cut at the first null. If there is no
    // null, find gives npos and substr keeps the whole array, so nothing is read past its end.
    std::wstring_view name(description.Description, std::size(description.Description));
    name = name.substr(0, name.find(L'\0'));
    facts.description = Utf8FromUtf16(name);
    facts.vendorId = description.VendorId;
    facts.deviceId = description.DeviceId;
    facts.dedicatedVideoMemory = description.DedicatedVideoMemory;
    facts.software = (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0 ||
                     IsMicrosoftBasicRenderDriver(description.VendorId, description.DeviceId);
    facts.luid = PackedAdapterLuid(description.AdapterLuid.LowPart, description.AdapterLuid.HighPart);
    return facts;
}

// IDXGIDevice::GetAdapter hands out only the base IDXGIAdapter, so a second query is needed for
// IDXGIAdapter1, which has GetDesc1. Each intermediate interface goes into a ComPtr before the
// next call that may throw, so a failure does not leak it.
ComPtr<IDXGIAdapter1> AdapterOfDevice(IUnknown* device) {
    IDXGIDevice* dxgiDevice = nullptr;
    HRESULT result = device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice));
    if (FAILED(result))
        throw PlatformError(CannotSetUp(FailedCallText("QueryInterface(IDXGIDevice)", result)));
    const ComPtr<IDXGIDevice> owned(dxgiDevice);
    IDXGIAdapter* adapter = nullptr;
    result = owned->GetAdapter(&adapter);
    if (FAILED(result)) throw PlatformError(CannotSetUp(FailedCallText("IDXGIDevice::GetAdapter", result)));
    const ComPtr<IDXGIAdapter> plain(adapter);
    IDXGIAdapter1* adapter1 = nullptr;
    result = plain->QueryInterface(__uuidof(IDXGIAdapter1), reinterpret_cast<void**>(&adapter1));
    if (FAILED(result))
        throw PlatformError(CannotSetUp(FailedCallText("QueryInterface(IDXGIAdapter1)", result)));
    return ComPtr<IDXGIAdapter1>(adapter1);
}

RendererInfo DxgiRendererInfo(const DxgiAdapterFacts& facts, const char* api) {
    RendererInfo info;
    info.api = api;
    info.renderer = facts.description;
    info.vendor = GpuVendorName(facts.vendorId);
    info.vendorId = facts.vendorId;
    info.deviceId = facts.deviceId;
    // For a hardware adapter the field keeps RendererInfo's own default.
    if (facts.software) info.deviceType = "CPU";
    info.adapterLuid = facts.luid;
    // Integer division drops any part of a megabyte: 8589934592 bytes give "8192 MB", and anything
    // under 1048576 bytes gives "0 MB".
    info.driver = std::to_string(facts.dedicatedVideoMemory / (1024 * 1024)) + " MB dedicated video memory";
    return info;
}

DxgiSwapChain::DxgiSwapChain(const DxgiFactory& factory, DxgiSwapChainSetup setup)
    : setup_(std::move(setup)) {
    const auto hwnd = static_cast<HWND>(setup_.window);
    // A Direct3D 11 device is a DXGI device and keeps the frame latency itself; a Direct3D 12 queue
    // is not, and the swap chain keeps it with a waitable object.
    IDXGIDevice1* dxgiDevice = nullptr;
    // Failure of this query is an expected answer, not an error: it marks a queue, and `device`
    // below then holds null and is not used.
    const bool onDevice = SUCCEEDED(
        setup_.deviceOrQueue->QueryInterface(__uuidof(IDXGIDevice1), reinterpret_cast<void**>(&dxgiDevice)));
    const ComPtr<IDXGIDevice1> device(dxgiDevice);

    tearing_ = factory.TearingSupported();
    UINT flags = 0;
    // Present may pass DXGI_PRESENT_ALLOW_TEARING only on a swap chain created with this flag, so
    // both read the same tearing_ value.
    if (tearing_) flags |= DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING;
    // The swap chain's own latency calls further down work only if this flag was given at
    // creation.
    if (!onDevice) flags |= DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT;

    DXGI_SWAP_CHAIN_DESC1 description{};
    description.Width = static_cast<UINT>(setup_.width);
    description.Height = static_cast<UINT>(setup_.height);
    description.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    // Flip-model swap chains do not accept multisampled buffers, so any multisampling has to be
    // resolved before drawing reaches them.
    description.SampleDesc.Count = 1;
    description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    description.BufferCount = BUFFER_COUNT;
    description.Scaling = DXGI_SCALING_STRETCH;
    description.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
    description.Flags = flags;

    // FLIP_DISCARD came with Windows 10; Windows 8 has FLIP_SEQUENTIAL, the same but for what the
    // buffers keep after a Present, which nothing here reads.
    IDXGISwapChain1* swapChain = nullptr;
    description.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    HRESULT result = factory.Get()->CreateSwapChainForHwnd(setup_.deviceOrQueue, hwnd, &description, nullptr,
                                                           nullptr, &swapChain);
    // Any other failure is taken as a possible refusal of the swap effect and tried once more with
    // the older one. A lost device is left out because a second attempt could not succeed and its
    // error would replace the first.
    if (FAILED(result) && !IsDeviceRemovedResult(result)) {
        flipDiscard_ = false;
        description.SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
        result = factory.Get()->CreateSwapChainForHwnd(setup_.deviceOrQueue, hwnd, &description, nullptr,
                                                       nullptr, &swapChain);
    }
    if (FAILED(result))
        throw PlatformError(CannotSetUp(
            DxgiCallError("IDXGIFactory2::CreateSwapChainForHwnd", result, setup_.removedReason).what()));
    swapChain_.Reset(swapChain);

    // The window's keys are the program's: no Alt+Enter to full screen.
    factory.Get()->MakeWindowAssociation(hwnd, DXGI_MWA_NO_ALT_ENTER | DXGI_MWA_NO_WINDOW_CHANGES);

    // The device path returns with latencyWaitable_ still null, and that null is what makes
    // WaitForFrameLatency return at once.
    if (onDevice) {
        result = device->SetMaximumFrameLatency(MAXIMUM_FRAME_LATENCY);
        if (FAILED(result))
            throw PlatformError(CannotSetUp(FailedCallText("IDXGIDevice1::SetMaximumFrameLatency", result)));
        return;
    }
    IDXGISwapChain2* swapChain2 = nullptr;
    result = swapChain_->QueryInterface(__uuidof(IDXGISwapChain2), reinterpret_cast<void**>(&swapChain2));
    if (FAILED(result))
        throw PlatformError(CannotSetUp(FailedCallText("QueryInterface(IDXGISwapChain2)", result)));
    const ComPtr<IDXGISwapChain2> owned(swapChain2);
    result = owned->SetMaximumFrameLatency(MAXIMUM_FRAME_LATENCY);
    if (FAILED(result))
        throw PlatformError(CannotSetUp(FailedCallText("IDXGISwapChain2::SetMaximumFrameLatency", result)));
    // The caller owns this handle and must close it. It is fetched last because the destructor
    // does not run when a constructor throws; the only throw after this line is for a null handle,
    // which leaves nothing to close.
    latencyWaitable_ = owned->GetFrameLatencyWaitableObject();
    if (latencyWaitable_ == nullptr)
        throw PlatformError(CannotSetUp("IDXGISwapChain2::GetFrameLatencyWaitableObject gave no object"));
}

DxgiSwapChain::~DxgiSwapChain() {
    if (latencyWaitable_ != nullptr) CloseHandle(static_cast<HANDLE>(latencyWaitable_));
}

const char* DxgiSwapChain::SwapEffectName() const {
    return flipDiscard_ ? "flip discard" : "flip sequential";
}

std::string DxgiSwapChain::Presentation() const {
    return std::string(SwapEffectName()) + (tearing_ ? ", tearing allowed" : ", no tearing") +
           " (sync interval 0: no wait for the retrace)";
}

void DxgiSwapChain::WaitForFrameLatency() {
    if (latencyWaitable_ == nullptr) return;
    // Microsoft's latency sample waits with a timeout too ("Reduce latency with DXGI 1.3 swap chains":
    // WaitForSingleObjectEx(frameLatencyWaitableObject, 1000, true)); a device removed meanwhile never
    // signals the object again, so each slice asks for the device's state.
    constexpr DWORD SLICE_MS = 100;
    // `waited` holds the time before the current slice, so the limit is tested after the slice has
    // timed out. It reaches 30000 on the 301st slice, which makes the longest wait about 30.1
    // seconds.
    for (DWORD waited = 0;; waited += SLICE_MS) {
        // FALSE makes the wait non-alertable, so a queued asynchronous call cannot end it early
        // with a status that the check below would treat as a failure.
        const DWORD status = WaitForSingleObjectEx(static_cast<HANDLE>(latencyWaitable_), SLICE_MS, FALSE);
        if (status == WAIT_OBJECT_0) return;
        if (status != WAIT_TIMEOUT)
            throw PlatformError(FailedCallText("WaitForSingleObjectEx (frame latency)",
                                               HRESULT_FROM_WIN32(GetLastError())));
        // Without a callback the loop cannot notice a removal and ends only by the signal, a
        // failed wait or the time limit.
        if (setup_.removedReason) {
            const long reason = setup_.removedReason();
            // A healthy device reports S_OK, and the wait goes on.
            if (FAILED(reason))
                throw DxgiCallError("waiting for the swap chain's frame latency", DXGI_ERROR_DEVICE_REMOVED,
                                    setup_.removedReason);
        }
        if (waited >= FRAME_LATENCY_TIMEOUT_MS)
            throw DxgiCallError("waiting for the swap chain's frame latency", DXGI_ERROR_DEVICE_HUNG,
                                setup_.removedReason);
    }
}

void DxgiSwapChain::Present() {
    // The tearing flag is valid only with sync interval 0, so changing the interval means dropping
    // the flag too.
    HRESULT result = swapChain_->Present(0, tearing_ ? DXGI_PRESENT_ALLOW_TEARING : 0u);
    // The filter runs before the failure test, so its answer decides both whether this throws and
    // what lastShown_ becomes.
    if (setup_.presentFilter) result = static_cast<HRESULT>(setup_.presentFilter(result));
    if (FAILED(result)) throw DxgiCallError("IDXGISwapChain::Present", result, setup_.removedReason);
    // DXGI_STATUS_OCCLUDED is a success code, so it passes the check above and is recorded here.
    // When Present throws, lastShown_ keeps the value from the previous frame.
    lastShown_ = result != DXGI_STATUS_OCCLUDED;
}
