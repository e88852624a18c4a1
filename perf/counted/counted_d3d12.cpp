// The Direct3D 12 driver over a device that counts its calls and does nothing else, given to the driver
// in place of one of d3d12.dll's (D3D12DriverOptions) with the adapter it stands for. Every object is
// one Counted of counted_com.h: its interface's stub table with the calls the driver makes served by
// name. The device answers as Wine's vkd3d does on lavapipe (feature level 11_1, shader model 5.1, a
// hardware adapter, no tearing asked for), so the driver takes the paths it takes under Wine. The
// queue finishes all work at once: a fence has passed every value signalled on it, so no wait is
// long. The root signature is still serialised by d3d12.dll and the shaders compiled by
// d3dcompiler_47.dll, once, when the driver starts.
#define CINTERFACE
#include "platform/windows/windows_include.h"
#include <d3d12.h>
#include <dxgi1_4.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "perf/counted/counted_com.h"
#include "perf/counted/counted_driver.h"
#include "platform/d3d12/d3d12_driver.h"
#include "platform/dxgi/dxgi_presentation.h"

namespace {

using namespace counted_com;

// One counter for each call a quad may make, so that they do not all wait on one memory location.
enum D3D12Entry {
    kDrawIndexedInstanced,
    kSetRootDescriptorTable,
    kSetPipelineState,
    kOther,  // set-up, frame and DXGI calls
    kD3D12EntryCount
};
std::int64_t d3d12Calls[kD3D12EntryCount] = {};

std::int64_t TotalCalls() {
    std::int64_t total = referenceCalls + dxgiCalls;
    for (const std::int64_t calls : d3d12Calls) total += calls;
    return total;
}

// A served call that only counts, whatever the slot's parameters (every x64 call has one convention).
template <D3D12Entry entry>
constexpr auto kCounts = [](auto...) { ++d3d12Calls[entry]; };
template <D3D12Entry entry>
constexpr auto kSucceeds = [](auto...) -> HRESULT {
    ++d3d12Calls[entry];
    return S_OK;
};

template <typename Interface>
HRESULT Create(void** out) {
    ++d3d12Calls[kOther];
    *out = NewPlain<Interface>();
    return S_OK;
}

// Where the descriptor heaps and buffers seem to start; nothing reads them.
constexpr SIZE_T kHeapCpuStart = 0x10000;
constexpr UINT64 kHeapGpuStart = 0x20000;
constexpr UINT kDescriptorStride = 32;

ID3D12Resource* NewResource(const D3D12_HEAP_PROPERTIES& heap, const D3D12_RESOURCE_DESC& description) {
    static const ID3D12ResourceVtbl table = [] {
        ID3D12ResourceVtbl t = StubTable<ID3D12Resource>();
        t.Map = [](ID3D12Resource* self, UINT subresource, const D3D12_RANGE*, void** data) -> HRESULT {
            ++d3d12Calls[kOther];
            Counted& object = Of(self);
            if (subresource != 0 || object.bytes.empty()) return E_INVALIDARG;
            if (data != nullptr) *data = object.bytes.data();
            return S_OK;
        };
        t.Unmap = kCounts<kOther>;
        t.GetGPUVirtualAddress = [](ID3D12Resource*) -> D3D12_GPU_VIRTUAL_ADDRESS {
            ++d3d12Calls[kOther];
            return kHeapGpuStart;
        };
        return t;
    }();
    auto* resource = new Counted(&table);
    // Host-visible buffers are written through Map; device memory is never seen.
    if (heap.Type != D3D12_HEAP_TYPE_DEFAULT && description.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER)
        resource->bytes.resize(static_cast<std::size_t>(description.Width));
    return As<ID3D12Resource>(resource);
}

ID3D12DescriptorHeap* NewDescriptorHeap() {
    static const ID3D12DescriptorHeapVtbl table = [] {
        ID3D12DescriptorHeapVtbl t = StubTable<ID3D12DescriptorHeap>();
        t.GetCPUDescriptorHandleForHeapStart = [](ID3D12DescriptorHeap*, D3D12_CPU_DESCRIPTOR_HANDLE* start) {
            ++d3d12Calls[kOther];
            start->ptr = kHeapCpuStart;
            return start;
        };
        t.GetGPUDescriptorHandleForHeapStart = [](ID3D12DescriptorHeap*, D3D12_GPU_DESCRIPTOR_HANDLE* start) {
            ++d3d12Calls[kOther];
            start->ptr = kHeapGpuStart;
            return start;
        };
        return t;
    }();
    return As<ID3D12DescriptorHeap>(new Counted(&table));
}

// A fence's value is the last one the queue signalled: the work before it is done.
ID3D12Fence* NewFence(UINT64 initial) {
    static const ID3D12FenceVtbl table = [] {
        ID3D12FenceVtbl t = StubTable<ID3D12Fence>();
        t.GetCompletedValue = [](ID3D12Fence* self) -> UINT64 {
            ++d3d12Calls[kOther];
            return Of(self).value;
        };
        t.SetEventOnCompletion = [](ID3D12Fence*, UINT64, HANDLE event) -> HRESULT {
            ++d3d12Calls[kOther];
            return SetEvent(event) ? S_OK : E_FAIL;
        };
        return t;
    }();
    auto* fence = new Counted(&table);
    fence->value = initial;
    return As<ID3D12Fence>(fence);
}

ID3D12CommandQueue* NewQueue() {
    static const ID3D12CommandQueueVtbl table = [] {
        ID3D12CommandQueueVtbl t = StubTable<ID3D12CommandQueue>();
        // Not a DXGI device: the swap chain keeps its frame latency with a waitable object.
        t.QueryInterface = [](ID3D12CommandQueue*, REFIID, void** out) -> HRESULT {
            ++d3d12Calls[kOther];
            *out = nullptr;
            return E_NOINTERFACE;
        };
        t.ExecuteCommandLists = kCounts<kOther>;
        t.Signal = [](ID3D12CommandQueue*, ID3D12Fence* fence, UINT64 value) -> HRESULT {
            ++d3d12Calls[kOther];
            Of(fence).value = value;
            return S_OK;
        };
        return t;
    }();
    return As<ID3D12CommandQueue>(new Counted(&table));
}

ID3D12CommandAllocator* NewAllocator() {
    static const ID3D12CommandAllocatorVtbl table = [] {
        ID3D12CommandAllocatorVtbl t = StubTable<ID3D12CommandAllocator>();
        t.Reset = kSucceeds<kOther>;
        return t;
    }();
    return As<ID3D12CommandAllocator>(new Counted(&table));
}

ID3D12GraphicsCommandList* NewCommandList() {
    static const ID3D12GraphicsCommandListVtbl table = [] {
        ID3D12GraphicsCommandListVtbl t = StubTable<ID3D12GraphicsCommandList>();
        t.Close = kSucceeds<kOther>;
        t.Reset = kSucceeds<kOther>;
        t.ResourceBarrier = kCounts<kOther>;
        t.CopyTextureRegion = kCounts<kOther>;
        t.CopyBufferRegion = kCounts<kOther>;
        t.ClearRenderTargetView = kCounts<kOther>;
        t.SetDescriptorHeaps = kCounts<kOther>;
        t.SetGraphicsRootSignature = kCounts<kOther>;
        t.SetGraphicsRoot32BitConstants = kCounts<kOther>;
        t.RSSetViewports = kCounts<kOther>;
        t.RSSetScissorRects = kCounts<kOther>;
        t.OMSetRenderTargets = kCounts<kOther>;
        t.IASetPrimitiveTopology = kCounts<kOther>;
        t.IASetIndexBuffer = kCounts<kOther>;
        t.IASetVertexBuffers = kCounts<kOther>;
        t.SetGraphicsRootDescriptorTable = kCounts<kSetRootDescriptorTable>;
        t.SetPipelineState = kCounts<kSetPipelineState>;
        t.DrawIndexedInstanced = kCounts<kDrawIndexedInstanced>;
        return t;
    }();
    return As<ID3D12GraphicsCommandList>(new Counted(&table));
}

// The copy footprint of a one-level texture or a buffer, rows aligned as the API aligns them.
void CopyableFootprints(ID3D12Device*, const D3D12_RESOURCE_DESC* description, UINT first, UINT count,
                        UINT64 offset, D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rows,
                        UINT64* rowBytes, UINT64* totalBytes) {
    ++d3d12Calls[kOther];
    UINT64 texelBytes = 1;
    if (description->Format == DXGI_FORMAT_R32G32B32A32_FLOAT) texelBytes = 16;
    if (description->Format == DXGI_FORMAT_R8G8B8A8_UNORM ||
        description->Format == DXGI_FORMAT_B8G8R8A8_UNORM)
        texelBytes = 4;
    const UINT64 unaligned = description->Width * texelBytes;
    const UINT64 pitch = (unaligned + D3D12_TEXTURE_DATA_PITCH_ALIGNMENT - 1) /
                         D3D12_TEXTURE_DATA_PITCH_ALIGNMENT * D3D12_TEXTURE_DATA_PITCH_ALIGNMENT;
    if (first != 0 || count != 1) {
        if (totalBytes != nullptr) *totalBytes = UINT64_MAX;
        return;
    }
    if (layouts != nullptr) {
        *layouts = D3D12_PLACED_SUBRESOURCE_FOOTPRINT{};
        layouts->Offset = offset;
        layouts->Footprint.Format = description->Format;
        layouts->Footprint.Width = static_cast<UINT>(description->Width);
        layouts->Footprint.Height = description->Height;
        layouts->Footprint.Depth = 1;
        layouts->Footprint.RowPitch = static_cast<UINT>(pitch);
    }
    if (rows != nullptr) *rows = description->Height;
    if (rowBytes != nullptr) *rowBytes = unaligned;
    if (totalBytes != nullptr) *totalBytes = pitch * description->Height;
}

HRESULT CheckFeatureSupport(ID3D12Device*, D3D12_FEATURE feature, void* data, UINT size) {
    ++d3d12Calls[kOther];
    if (feature == D3D12_FEATURE_FEATURE_LEVELS && size == sizeof(D3D12_FEATURE_DATA_FEATURE_LEVELS)) {
        static_cast<D3D12_FEATURE_DATA_FEATURE_LEVELS*>(data)->MaxSupportedFeatureLevel =
            D3D_FEATURE_LEVEL_11_1;
        return S_OK;
    }
    if (feature == D3D12_FEATURE_SHADER_MODEL && size == sizeof(D3D12_FEATURE_DATA_SHADER_MODEL)) {
        static_cast<D3D12_FEATURE_DATA_SHADER_MODEL*>(data)->HighestShaderModel = D3D_SHADER_MODEL_5_1;
        return S_OK;
    }
    return E_INVALIDARG;
}

ID3D12Device* NewDevice() {
    static const ID3D12DeviceVtbl table = [] {
        ID3D12DeviceVtbl t = StubTable<ID3D12Device>();
        t.CreateCommandQueue = [](ID3D12Device*, const D3D12_COMMAND_QUEUE_DESC*, REFIID, void** out) {
            ++d3d12Calls[kOther];
            *out = NewQueue();
            return S_OK;
        };
        t.CreateCommandAllocator = [](ID3D12Device*, D3D12_COMMAND_LIST_TYPE, REFIID, void** out) {
            ++d3d12Calls[kOther];
            *out = NewAllocator();
            return S_OK;
        };
        t.CreateCommandList = [](ID3D12Device*, UINT, D3D12_COMMAND_LIST_TYPE, ID3D12CommandAllocator*,
                                 ID3D12PipelineState*, REFIID, void** out) {
            ++d3d12Calls[kOther];
            *out = NewCommandList();
            return S_OK;
        };
        t.CreateFence = [](ID3D12Device*, UINT64 initial, D3D12_FENCE_FLAGS, REFIID, void** out) {
            ++d3d12Calls[kOther];
            *out = NewFence(initial);
            return S_OK;
        };
        t.CreateDescriptorHeap = [](ID3D12Device*, const D3D12_DESCRIPTOR_HEAP_DESC*, REFIID, void** out) {
            ++d3d12Calls[kOther];
            *out = NewDescriptorHeap();
            return S_OK;
        };
        t.GetDescriptorHandleIncrementSize = [](ID3D12Device*, D3D12_DESCRIPTOR_HEAP_TYPE) {
            ++d3d12Calls[kOther];
            return kDescriptorStride;
        };
        t.CreateRootSignature = [](ID3D12Device*, UINT, const void*, SIZE_T, REFIID, void** out) {
            return Create<ID3D12RootSignature>(out);
        };
        t.CreateGraphicsPipelineState = [](ID3D12Device*, const D3D12_GRAPHICS_PIPELINE_STATE_DESC*, REFIID,
                                           void** out) { return Create<ID3D12PipelineState>(out); };
        t.CreateCommittedResource = [](ID3D12Device*, const D3D12_HEAP_PROPERTIES* heap, D3D12_HEAP_FLAGS,
                                       const D3D12_RESOURCE_DESC* description, D3D12_RESOURCE_STATES,
                                       const D3D12_CLEAR_VALUE*, REFIID, void** out) {
            ++d3d12Calls[kOther];
            *out = NewResource(*heap, *description);
            return S_OK;
        };
        t.CreateRenderTargetView = kCounts<kOther>;
        t.CreateShaderResourceView = kCounts<kOther>;
        t.GetCopyableFootprints = CopyableFootprints;
        t.CheckFeatureSupport = CheckFeatureSupport;
        t.GetDeviceRemovedReason = kSucceeds<kOther>;
        return t;
    }();
    return As<ID3D12Device>(new Counted(&table));
}

// The swap chain's presents are its value; the current buffer follows them.
IDXGISwapChain3* NewSwapChain() {
    static const IDXGISwapChain3Vtbl table = [] {
        IDXGISwapChain3Vtbl t = StubTable<IDXGISwapChain3>();
        t.QueryInterface = [](IDXGISwapChain3* self, REFIID riid, void** out) -> HRESULT {
            ++d3d12Calls[kOther];
            *out = nullptr;
            if (riid == IID_IDXGISwapChain2 || riid == IID_IDXGISwapChain3) return Give(&Of(self), out);
            return E_NOINTERFACE;
        };
        t.SetMaximumFrameLatency = kSucceeds<kOther>;
        // Always signalled: no frame waits. The swap chain closes the handle.
        t.GetFrameLatencyWaitableObject = [](IDXGISwapChain3*) -> HANDLE {
            ++d3d12Calls[kOther];
            return CreateEventW(nullptr, TRUE, TRUE, nullptr);
        };
        t.GetBuffer = [](IDXGISwapChain3*, UINT buffer, REFIID, void** out) -> HRESULT {
            ++d3d12Calls[kOther];
            if (buffer >= DxgiSwapChain::kBufferCount) return E_INVALIDARG;
            *out = NewPlain<ID3D12Resource>();
            return S_OK;
        };
        t.GetCurrentBackBufferIndex = [](IDXGISwapChain3* self) -> UINT {
            ++d3d12Calls[kOther];
            return static_cast<UINT>(Of(self).value % DxgiSwapChain::kBufferCount);
        };
        t.Present = [](IDXGISwapChain3* self, UINT, UINT) -> HRESULT {
            ++d3d12Calls[kOther];
            ++Of(self).value;
            return S_OK;
        };
        return t;
    }();
    return As<IDXGISwapChain3>(new Counted(&table));
}

// The swap chain as DXGI's factory hands it out.
IDXGISwapChain1* NewSwapChain1() {
    return reinterpret_cast<IDXGISwapChain1*>(NewSwapChain());
}

D3D12DriverOptions CountedDevice() {
    D3D12DriverOptions options;
    options.device = NewDevice();
    options.adapter = NewDxgiAdapter<NewSwapChain1>();
    return options;
}

// The driver holds its own references.
void DropCountedDevice(const D3D12DriverOptions& options) {
    Release(static_cast<ID3D12Device*>(options.device));
    Release(static_cast<IDXGIAdapter1*>(options.adapter));
}

}  // namespace

std::unique_ptr<CountedDriver> OpenCountedDirect3D12() {
    return std::make_unique<CountedComDriver<D3D12DriverOptions>>(
        "spritebench counted Direct3D 12", TotalCalls,
        [](Window& window, D3D12DriverOptions options) {
            return CreateDirect3D12Driver(window, std::move(options));
        },
        CountedDevice(), DropCountedDevice);
}
