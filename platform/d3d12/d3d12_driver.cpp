// Direct3D 12 driver: d3d12.dll, dxgi.dll and d3dcompiler_47.dll loaded when it starts; a device at
// feature level 11_0 (the first hardware adapter, else WARP), platform/dxgi's flip-model swap chain on
// its direct queue, one command list recorded per frame on the allocator of its frame slot, at most two
// frames in flight behind one fence. One indexed draw of four ring vertices per DrawQuad. Beside it:
// the vertex ring (d3d12_buffers.h), the root signature and pipeline states (d3d12_pipeline.h), the
// copies into video memory (d3d12_upload.h) and the timestamps (d3d12_frame_timing.h). Leaves out:
// depth, mipmaps, multisampling, resizing the swap chain (the program's window has a fixed size).
#include "platform/d3d12/d3d12_driver.h"
#include "platform/d3d12/d3d12_buffers.h"
#include "platform/d3d12/d3d12_call_check.h"
#include "platform/d3d12/d3d12_frame_timing.h"
#include "platform/d3d12/d3d12_pipeline.h"
#include "platform/d3d12/d3d12_upload.h"

#include "platform/win32/windows_include.h"
// The Direct3D 12 header's methods that return structures are declared with an explicit return slot,
// the calling convention the API's own DLLs use.
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include <d3d12.h>
#include <dxgi1_4.h>

#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/backend_table.h"
#include "platform/dxgi/dxgi_presentation.h"
#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/draw_state_filter.h"
#include "platform/gfx2d/dual_source_weights.h"
#include "platform/gfx2d/mode_vertex.h"
#include "platform/gfx2d/native_device.h"
#include "platform/gfx2d/read_back.h"
#include "platform/gfx2d/texture_check.h"
#include "platform/hlsl/hlsl_shaders.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/hresult_text.h"
#include "platform/win32/system_library.h"

namespace {

static_assert(std::is_same_v<HRESULT, long>, "DriverTestHooks passes HRESULTs as long");

// Frames recorded ahead of the device, as the Vulkan driver's: a frame's measured interval then holds
// the work of the frame before it.
constexpr int FRAMES_IN_FLIGHT = D3D12_FRAMES_IN_FLIGHT;
// Quads a frame's ring holds before it first grows: 4,096 sprites at 80 bytes each, 320 KB.
constexpr std::uint32_t INITIAL_RING_QUADS = 4096;
// Shader-visible texture descriptors: the program makes two textures, tools and tests a few more.
constexpr UINT MAX_TEXTURES = 1024;
// No frame of the benchmark takes this long; a device that does is treated as hung, not waited on.
constexpr DWORD FRAME_TIMEOUT_MS = 30 * 1000;
constexpr DWORD FENCE_WAIT_SLICE_MS = 100;

// The runtime's entry points, loaded from the system when the driver starts, so that the program starts
// everywhere and can say which DLL is missing. (dxgi.dll is DxgiFactory's.)
struct D3D12Library {
    PFN_D3D12_CREATE_DEVICE createDevice = nullptr;
    SerializeRootSignatureFunction serializeRootSignature = nullptr;
};

// The type argument must match the export's real signature, as the address is simply returned
// under that type. The message names the DLL or entry through the loader's reason.
template <typename Function>
Function RequireEntry(const char* dll, const char* entry) {
    std::string whyNot;
    const auto function = SystemLibraryFunction<Function>(dll, entry, whyNot);
    if (function == nullptr) throw PlatformError("cannot set up Direct3D 12: " + whyNot);
    return function;
}

D3D12Library LoadD3D12Library() {
    D3D12Library library;
    library.createDevice = RequireEntry<PFN_D3D12_CREATE_DEVICE>("d3d12.dll", "D3D12CreateDevice");
    library.serializeRootSignature =
        RequireEntry<SerializeRootSignatureFunction>("d3d12.dll", "D3D12SerializeRootSignature");
    // The shaders' compiler too, so that a missing one is named before any device is made.
    RequireSpriteShaderCompiler();
    return library;
}

// One of the slots the driver cycles through. Its allocator and ring memory are read by the GPU
// until the fence reaches fenceValue, so OpenFrame waits for that before reusing either.
struct D3D12Frame {
    ComPtr<ID3D12CommandAllocator> allocator;
    D3D12VertexRing ring;
    UINT64 fenceValue = 0;  // signalled when the frame's last commands are done
};

class D3D12Driver final : public RenderDriver, public NativeDeviceSource {
public:
    D3D12Driver(Window& window, DriverTestHooks hooks);
    ~D3D12Driver() override;
    D3D12Driver(const D3D12Driver&) = delete;
    D3D12Driver& operator=(const D3D12Driver&) = delete;

    int CreateTexture(const RgbaImage& image) override;
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;
    RendererInfo Describe() const override;
    bool LastPresentShown() const override { return swapChain_->LastShown(); }
    void ResetDeviceState() override {
        if (frameOpen_) BindFrameState();
    }
    bool StartFrameTiming() override;
    void CollectFrameTimes(std::vector<DeviceFrameTime>& into) override {
        if (frameTimer_) frameTimer_->Collect(into);
    }

    NativeDevice Native(int texture, int blendState) override;
    void ReleaseWhenDone(void* object) override;

private:
    HRESULT Filtered(DriverCall call, HRESULT result) const {
        return hooks_.resultFilter ? static_cast<HRESULT>(hooks_.resultFilter(call, result)) : result;
    }
    [[noreturn]] void Fail(const char* call, HRESULT result) const;
    DeviceRemovedReason RemovedReason() const { return D3D12RemovedReason(*device_); }
    void Check(const char* call, HRESULT result) const {
        if (FAILED(result)) Fail(call, result);
    }
    void ChooseDevice();
    ComPtr<ID3D12Resource> UploadTexture(int width, int height, DXGI_FORMAT format, int texelBytes,
                                         const void* texels, std::size_t slot, std::string& failure);
    D3D12_GPU_DESCRIPTOR_HANDLE TextureTable(std::size_t slot) const {
        D3D12_GPU_DESCRIPTOR_HANDLE table = textureTableStart_;
        table.ptr += slot * textureStride_;
        return table;
    }
    void RunCopyList(const std::function<void(ID3D12GraphicsCommandList&)>& record);
    void UploadQuadIndices();
    void CreateSwapChain(HWND hwnd, UINT width, UINT height);
    void OpenFrame();
    void BindFrameState();
    UINT64 SubmitList();
    void WaitForFence(UINT64 value);
    void ReleaseFinished();
    D3D12_CPU_DESCRIPTOR_HANDLE BackBufferView() const {
        D3D12_CPU_DESCRIPTOR_HANDLE handle = rtvHeap_->GetCPUDescriptorHandleForHeapStart();
        handle.ptr += static_cast<SIZE_T>(backBufferIndex_) * rtvStride_;
        return handle;
    }

    DriverTestHooks hooks_;
    D3D12Library library_ = LoadD3D12Library();
    DxgiFactory factory_;
    ComPtr<IDXGIAdapter1> adapter_;
    ComPtr<ID3D12Device> device_;
    ComPtr<ID3D12CommandQueue> queue_;
    std::unique_ptr<DxgiSwapChain> swapChain_;
    ComPtr<IDXGISwapChain3> swapChain3_;  // the same swap chain, for its current buffer's index
    UINT width_ = 0;
    UINT height_ = 0;
    ComPtr<ID3D12DescriptorHeap> rtvHeap_;
    UINT rtvStride_ = 0;
    // One per buffer of the swap chain, which has more buffers than frames in flight.
    std::array<ComPtr<ID3D12Resource>, DxgiSwapChain::BUFFER_COUNT> backBuffers_;
    ComPtr<ID3D12DescriptorHeap> textureHeap_;
    D3D12_GPU_DESCRIPTOR_HANDLE textureTableStart_{};  // the heap's first shader-visible handle
    UINT textureStride_ = 0;
    ComPtr<ID3D12RootSignature> rootSignature_;
    D3D12PipelineStates pipelines_;
    ComPtr<ID3D12Fence> fence_;
    HANDLE fenceEvent_ = nullptr;
    UINT64 nextFenceValue_ = 1;
    std::array<D3D12Frame, FRAMES_IN_FLIGHT> frames_;
    // Objects handed over by tools, each with the fence value after which the device no longer reads
    // them, in the order they came.
    std::vector<std::pair<UINT64, ComPtr<IUnknown>>> releases_;
    ComPtr<ID3D12GraphicsCommandList> list_;
    ComPtr<ID3D12Resource> quadIndices_;
    D3D12_INDEX_BUFFER_VIEW indexView_{};
    ComPtr<ID3D12Resource> readBack_;
    UINT64 readBackBytes_ = 0;
    std::vector<ComPtr<ID3D12Resource>> textures_;
    D3D12ScreenConstants screen_{};
    // The weights' texture, its view in the heap's last slot (after every image's).
    ComPtr<ID3D12Resource> weights_;

    DrawStateFilter filter_{true};
    // Counts presented frames; its remainder by kFramesInFlight picks the slot in frames_. This is
    // separate from backBufferIndex_, which the swap chain decides.
    std::uint64_t frameIndex_ = 0;
    // True from OpenFrame to Present, which is when list_ is recording and the current back buffer
    // is a render target. The drawing calls open a frame themselves when it is false.
    bool frameOpen_ = false;
    UINT backBufferIndex_ = 0;
    // The slot of the frame last opened. It keeps pointing there after Present has advanced
    // frameIndex_, and SubmitList relies on that to store the fence value in the right slot.
    D3D12Frame* frame_ = nullptr;
    std::unique_ptr<FrameTimer> frameTimer_;
};

D3D12Driver::D3D12Driver(Window& window, DriverTestHooks hooks) : hooks_(std::move(hooks)) {
    const auto hwnd = static_cast<HWND>(window.NativeHandle());
    RECT client{};
    if (hwnd == nullptr || !GetClientRect(hwnd, &client) || client.right <= 0 || client.bottom <= 0)
        throw PlatformError("cannot set up Direct3D 12: the window has no client area");
    ChooseDevice();

    D3D12_COMMAND_QUEUE_DESC queue{};
    queue.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
    Check("CreateCommandQueue", device_->CreateCommandQueue(&queue, __uuidof(ID3D12CommandQueue),
                                                            reinterpret_cast<void**>(queue_.Put())));
    CreateSwapChain(hwnd, static_cast<UINT>(client.right), static_cast<UINT>(client.bottom));
    rootSignature_ = CreateD3D12RootSignature(*device_, library_.serializeRootSignature);
    pipelines_ = CreateD3D12PipelineStates(*device_, *rootSignature_);

    Check("CreateFence", device_->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence),
                                              reinterpret_cast<void**>(fence_.Put())));
    fenceEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (fenceEvent_ == nullptr) throw PlatformError("cannot set up Direct3D 12: CreateEvent failed");
    for (D3D12Frame& frame : frames_) {
        Check("CreateCommandAllocator", device_->CreateCommandAllocator(
                                            D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator),
                                            reinterpret_cast<void**>(frame.allocator.Put())));
        frame.ring = D3D12VertexRing(*device_, INITIAL_RING_QUADS);
    }
    Check("CreateCommandList",
          device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, frames_[0].allocator.Get(), nullptr,
                                     __uuidof(ID3D12GraphicsCommandList),
                                     reinterpret_cast<void**>(list_.Put())));
    Check("Close", list_->Close());

    UploadQuadIndices();

    D3D12_DESCRIPTOR_HEAP_DESC textures{};
    textures.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
    textures.NumDescriptors = MAX_TEXTURES + 1;
    textures.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
    Check("CreateDescriptorHeap",
          device_->CreateDescriptorHeap(&textures, __uuidof(ID3D12DescriptorHeap),
                                        reinterpret_cast<void**>(textureHeap_.Put())));
    textureTableStart_ = textureHeap_->GetGPUDescriptorHandleForHeapStart();
    textureStride_ = device_->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);

    const auto weightTexels = DualSourceWeightTexels();
    std::string failure;
    weights_ = UploadTexture(DUAL_SOURCE_MODE_COUNT, D3D12_WEIGHT_ROWS, DXGI_FORMAT_R32G32B32A32_FLOAT, 16,
                             weightTexels.data(), MAX_TEXTURES, failure);
    if (!weights_)
        throw PlatformError("cannot set up Direct3D 12: the dual-source weights' texture: " + failure);
}

D3D12Driver::~D3D12Driver() {
    // Everything submitted is finished before its resources go; a removed device answers at once.
    if (fence_ && queue_) {
        const UINT64 last = nextFenceValue_++;
        if (SUCCEEDED(queue_->Signal(fence_.Get(), last)) && fence_->GetCompletedValue() < last &&
            SUCCEEDED(fence_->SetEventOnCompletion(last, fenceEvent_)))
            WaitForSingleObject(fenceEvent_, FRAME_TIMEOUT_MS);
    }
    releases_.clear();
    frameTimer_.reset();
    if (fenceEvent_ != nullptr) CloseHandle(fenceEvent_);
}

// Adds the device's removal reason to the failed call, so a lost device can be told from an
// ordinary error. It does not return.
void D3D12Driver::Fail(const char* call, HRESULT result) const {
    throw DxgiCallError(call, result, RemovedReason());
}

void D3D12Driver::ChooseDevice() {
    // Stands in the final message when there is no adapter to try at all; otherwise the message
    // carries the result of the last attempt.
    HRESULT lastResult = DXGI_ERROR_NOT_FOUND;
    // Tries adapters in the factory's order until it returns none. One that refuses feature level
    // 11_0 leaves device_ empty and the next is tried; the first success ends the search, and the
    // adapter is kept for Describe.
    for (unsigned index = 0;; ++index) {
        ComPtr<IDXGIAdapter1> adapter = factory_.HardwareAdapter(index);
        if (!adapter) break;
        lastResult = library_.createDevice(adapter.Get(), D3D_FEATURE_LEVEL_11_0, __uuidof(ID3D12Device),
                                           reinterpret_cast<void**>(device_.Put()));
        if (SUCCEEDED(lastResult)) {
            adapter_ = std::move(adapter);
            return;
        }
    }
    // WARP, Microsoft's software rasteriser, where no hardware adapter gives a device.
    if (ComPtr<IDXGIAdapter1> warp = factory_.WarpAdapter()) {
        lastResult = library_.createDevice(warp.Get(), D3D_FEATURE_LEVEL_11_0, __uuidof(ID3D12Device),
                                           reinterpret_cast<void**>(device_.Put()));
        if (SUCCEEDED(lastResult)) {
            adapter_ = std::move(warp);
            return;
        }
    }
    throw PlatformError("no Direct3D 12 device at feature level 11_0: " +
                        FailedCallText("D3D12CreateDevice", lastResult));
}

void D3D12Driver::CreateSwapChain(HWND hwnd, UINT width, UINT height) {
    width_ = width;
    height_ = height;
    screen_.pixelsToClip[0] = 2.0f / static_cast<float>(width);
    screen_.pixelsToClip[1] = 2.0f / static_cast<float>(height);
    DxgiSwapChainSetup setup;
    setup.window = hwnd;
    setup.width = static_cast<int>(width);
    setup.height = static_cast<int>(height);
    setup.deviceOrQueue = queue_.Get();
    setup.removedReason = RemovedReason();
    if (hooks_.resultFilter)
        setup.presentFilter = [filter = hooks_.resultFilter](long result) {
            return filter(DriverCall::Present, result);
        };
    swapChain_ = std::make_unique<DxgiSwapChain>(factory_, std::move(setup));
    Check("QueryInterface (IDXGISwapChain3)",
          swapChain_->Get()->QueryInterface(__uuidof(IDXGISwapChain3),
                                            reinterpret_cast<void**>(swapChain3_.Put())));

    D3D12_DESCRIPTOR_HEAP_DESC heap{};
    heap.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
    heap.NumDescriptors = DxgiSwapChain::BUFFER_COUNT;
    Check("CreateDescriptorHeap", device_->CreateDescriptorHeap(&heap, __uuidof(ID3D12DescriptorHeap),
                                                                reinterpret_cast<void**>(rtvHeap_.Put())));
    rtvStride_ = device_->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    D3D12_CPU_DESCRIPTOR_HANDLE view = rtvHeap_->GetCPUDescriptorHandleForHeapStart();
    for (UINT i = 0; i < DxgiSwapChain::BUFFER_COUNT; ++i) {
        Check("IDXGISwapChain::GetBuffer",
              swapChain3_->GetBuffer(i, __uuidof(ID3D12Resource),
                                     reinterpret_cast<void**>(backBuffers_[i].Put())));
        device_->CreateRenderTargetView(backBuffers_[i].Get(), nullptr, view);
        view.ptr += rtvStride_;
    }
}

void D3D12Driver::WaitForFence(UINT64 value) {
    const UINT64 completed = fence_->GetCompletedValue();
    if (completed == UINT64_MAX) Fail("ID3D12Fence::GetCompletedValue", DXGI_ERROR_DEVICE_REMOVED);
    if (completed >= value) return;
    Check("SetEventOnCompletion",
          Filtered(DriverCall::SetEventOnCompletion, fence_->SetEventOnCompletion(value, fenceEvent_)));
    // In slices, so that a device removed meanwhile (whose fence never moves again) is told at once.
    for (DWORD waited = 0; WaitForSingleObject(fenceEvent_, FENCE_WAIT_SLICE_MS) != WAIT_OBJECT_0;
         waited += FENCE_WAIT_SLICE_MS) {
        const HRESULT removed = device_->GetDeviceRemovedReason();
        if (FAILED(removed)) Fail("ID3D12Device::GetDeviceRemovedReason", removed);
        if (waited >= FRAME_TIMEOUT_MS) Fail("waiting for the frame's fence", DXGI_ERROR_DEVICE_HUNG);
    }
    if (fence_->GetCompletedValue() == UINT64_MAX)
        Fail("ID3D12Fence::GetCompletedValue", DXGI_ERROR_DEVICE_REMOVED);
}

// Closes the list, hands it to the queue and signals the fence after it; returns the fence value.
UINT64 D3D12Driver::SubmitList() {
    Check("Close", Filtered(DriverCall::Close, list_->Close()));
    ID3D12CommandList* lists[] = {list_.Get()};
    queue_->ExecuteCommandLists(1, lists);
    const UINT64 value = nextFenceValue_++;
    Check("Signal", Filtered(DriverCall::Signal, queue_->Signal(fence_.Get(), value)));
    frame_->fenceValue = value;
    return value;
}

void D3D12Driver::OpenFrame() {
    swapChain_->WaitForFrameLatency();
    frame_ = &frames_[frameIndex_ % FRAMES_IN_FLIGHT];
    WaitForFence(frame_->fenceValue);
    ReleaseFinished();
    Check("ID3D12CommandAllocator::Reset", frame_->allocator->Reset());
    Check("ID3D12GraphicsCommandList::Reset", list_->Reset(frame_->allocator.Get(), nullptr));
    frame_->ring.StartFrame();
    backBufferIndex_ = swapChain3_->GetCurrentBackBufferIndex();
    const D3D12_RESOURCE_BARRIER toTarget =
        TransitionBarrier(backBuffers_[backBufferIndex_].Get(), D3D12_RESOURCE_STATE_PRESENT,
                          D3D12_RESOURCE_STATE_RENDER_TARGET);
    list_->ResourceBarrier(1, &toTarget);
    frameOpen_ = true;
    BindFrameState();
}

// A list that was reset holds no state: everything the draws rely on is set here.
void D3D12Driver::BindFrameState() {
    ID3D12DescriptorHeap* heaps[] = {textureHeap_.Get()};
    list_->SetDescriptorHeaps(1, heaps);
    list_->SetGraphicsRootSignature(rootSignature_.Get());
    list_->SetGraphicsRoot32BitConstants(SCREEN_CONSTANTS, sizeof screen_ / 4, &screen_, 0);
    list_->SetGraphicsRootDescriptorTable(WEIGHT_TABLE, TextureTable(MAX_TEXTURES));
    const D3D12_VIEWPORT viewport{0, 0, static_cast<float>(width_), static_cast<float>(height_), 0, 1};
    const D3D12_RECT scissor{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
    list_->RSSetViewports(1, &viewport);
    list_->RSSetScissorRects(1, &scissor);
    const D3D12_CPU_DESCRIPTOR_HANDLE target = BackBufferView();
    list_->OMSetRenderTargets(1, &target, FALSE, nullptr);
    list_->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    list_->IASetIndexBuffer(&indexView_);
    const D3D12_VERTEX_BUFFER_VIEW vertices = frame_->ring.View();
    list_->IASetVertexBuffers(0, 1, &vertices);
    filter_.ForgetDeviceState();
}

int D3D12Driver::CreateTexture(const RgbaImage& image) {
    CheckTextureImage(image, TextureLimit{GraphicsDriver::Direct3D12, D3D12_REQ_TEXTURE2D_U_OR_V_DIMENSION,
                                          D3D12_REQ_TEXTURE2D_U_OR_V_DIMENSION});
    if (textures_.size() >= MAX_TEXTURES)
        throw TextureError(image, "the driver holds " + std::to_string(MAX_TEXTURES) + " textures already");
    std::string failure;
    ComPtr<ID3D12Resource> texture = UploadTexture(image.width, image.height, DXGI_FORMAT_R8G8B8A8_UNORM, 4,
                                                   image.pixels.data(), textures_.size(), failure);
    if (!texture) throw TextureError(image, failure);
    textures_.push_back(std::move(texture));
    return static_cast<int>(textures_.size()) - 1;
}

// Staged, then copied on a list of its own, with its view in the heap's slot `slot`. Null with
// `failure` naming the call that failed.
ComPtr<ID3D12Resource> D3D12Driver::UploadTexture(int width, int height, DXGI_FORMAT format, int texelBytes,
                                                  const void* texels, std::size_t slot,
                                                  std::string& failure) {
    D3D12TextureUpload staged = StageD3D12Texture(*device_, width, height, format, texelBytes, texels, failure);
    if (!staged.texture) return {};
    RunCopyList([&](ID3D12GraphicsCommandList& copy) { RecordTextureCopy(copy, staged); });

    D3D12_CPU_DESCRIPTOR_HANDLE view = textureHeap_->GetCPUDescriptorHandleForHeapStart();
    view.ptr += slot * textureStride_;
    device_->CreateShaderResourceView(staged.texture.Get(), nullptr, view);
    return std::move(staged.texture);
}

// Records a list of its own (a frame being recorded goes on undisturbed, and the queue runs it before
// any frame submitted later), submits it and waits for it.
void D3D12Driver::RunCopyList(const std::function<void(ID3D12GraphicsCommandList&)>& record) {
    ComPtr<ID3D12CommandAllocator> allocator;
    Check("CreateCommandAllocator",
          device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator),
                                          reinterpret_cast<void**>(allocator.Put())));
    ComPtr<ID3D12GraphicsCommandList> copy;
    Check("CreateCommandList", device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(),
                                                          nullptr, __uuidof(ID3D12GraphicsCommandList),
                                                          reinterpret_cast<void**>(copy.Put())));
    record(*copy);
    Check("Close", copy->Close());
    ID3D12CommandList* lists[] = {copy.Get()};
    queue_->ExecuteCommandLists(1, lists);
    const UINT64 value = nextFenceValue_++;
    Check("Signal", queue_->Signal(fence_.Get(), value));
    WaitForFence(value);
}

// The upload buffer the indices are copied from goes once the copy is done.
void D3D12Driver::UploadQuadIndices() {
    D3D12QuadIndexUpload staged = StageQuadIndices(*device_);
    RunCopyList([&](ID3D12GraphicsCommandList& copy) { RecordQuadIndexCopy(copy, staged); });
    quadIndices_ = std::move(staged.indices);
    indexView_ = QuadIndexView(*quadIndices_);
}

void D3D12Driver::Clear() {
    // Before OpenFrame, whose binding step also tells the filter to forget the device's state. The
    // timer follows because its timestamp is recorded on the list, which must be open; placed
    // before the clear, it counts the clear as part of the frame.
    filter_.NewFrame();
    if (!frameOpen_) OpenFrame();
    if (frameTimer_) frameTimer_->FrameBegun();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    list_->ClearRenderTargetView(BackBufferView(), black, 0, nullptr);
}

// The per-quad path: state filter, four vertices into the ring, one draw.
void D3D12Driver::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    if (!frameOpen_) OpenFrame();
    const QuadStates states = filter_.Next(texture, blend);
    if (states.bindTexture)
        list_->SetGraphicsRootDescriptorTable(TEXTURE_TABLE, TextureTable(static_cast<std::size_t>(texture)));
    if (states.setBlendState)
        list_->SetPipelineState(pipelines_[static_cast<std::size_t>(states.blendState)].Get());
    INT firstVertex = 0;
    WriteModeQuad(frame_->ring.NextQuad(*list_, firstVertex), quad, colour, states.vertexAlpha);
    list_->DrawIndexedInstanced(static_cast<UINT>(std::size(QUAD_TRIANGLE_INDICES)), 1, 0, firstVertex, 0);
}

void D3D12Driver::Present() {
    // With no frame open, one is opened and presented without drawing, so the buffer's transitions
    // and the slot's fence value stay in step.
    if (!frameOpen_) OpenFrame();
    // The closing timestamp needs the list still open, and it notes the next fence value as its
    // own. No other submission may therefore come between this and SubmitList.
    if (frameTimer_) frameTimer_->FrameEnded();
    const D3D12_RESOURCE_BARRIER toPresent =
        TransitionBarrier(backBuffers_[backBufferIndex_].Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                          D3D12_RESOURCE_STATE_PRESENT);
    list_->ResourceBarrier(1, &toPresent);
    // Marked over before submitting, so if a call below throws, the next drawing call opens a new
    // frame instead of recording on a closed list. SubmitList still finds the slot through frame_.
    frameOpen_ = false;
    ++frameIndex_;
    SubmitList();
    swapChain_->Present();
}

// Reads what has been drawn so far in the current frame, so it belongs before Present. It submits
// the unfinished frame, waits for the GPU and then resumes recording, which costs the overlap
// between CPU and GPU.
RgbaImage D3D12Driver::ReadBackBuffer() {
    if (!frameOpen_) OpenFrame();
    ID3D12Resource* backBuffer = backBuffers_[backBufferIndex_].Get();
    const D3D12_RESOURCE_DESC description = backBuffer->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint{};
    UINT64 bytes = 0;
    device_->GetCopyableFootprints(&description, 0, 1, 0, &footprint, nullptr, nullptr, &bytes);
    // Grows as needed and is then reused. Replacing it here is possible because an earlier
    // read-back waited for its copy to finish.
    if (readBackBytes_ < bytes) {
        HRESULT result = S_OK;
        readBack_ = CreateHostBuffer(*device_, D3D12_HEAP_TYPE_READBACK, bytes, result);
        if (FAILED(result)) Fail("CreateCommittedResource (read-back buffer)", result);
        readBackBytes_ = bytes;
    }

    D3D12_RESOURCE_BARRIER barrier =
        TransitionBarrier(backBuffer, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
    list_->ResourceBarrier(1, &barrier);
    D3D12_TEXTURE_COPY_LOCATION destination{};
    destination.pResource = readBack_.Get();
    destination.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    destination.PlacedFootprint = footprint;
    D3D12_TEXTURE_COPY_LOCATION source{};
    source.pResource = backBuffer;
    source.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    source.SubresourceIndex = 0;
    list_->CopyTextureRegion(&destination, 0, 0, 0, &source, nullptr);
    // Back to a render target, as the frame goes on drawing and Present's barrier names that state
    // as its starting point.
    barrier =
        TransitionBarrier(backBuffer, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_RENDER_TARGET);
    list_->ResourceBarrier(1, &barrier);
    WaitForFence(SubmitList());

    HRESULT result = S_OK;
    const void* mapped = MapWhole(*readBack_, result, true);
    if (FAILED(result)) Fail("Map (read-back buffer)", result);
    // The copied rows are padded, so the footprint's pitch is passed instead of width * 4. The
    // result is a separate image, made before the buffer is unmapped.
    RgbaImage image =
        ImageFromBackBuffer(static_cast<const std::uint8_t*>(mapped) + footprint.Offset,
                            static_cast<int>(description.Width), static_cast<int>(description.Height),
                            footprint.Footprint.RowPitch, PixelBytes::Bgra, RowOrder::TopDown);
    // An empty range says that the host changed nothing; a null one would mean that it might have
    // written the whole buffer.
    const D3D12_RANGE nothingWritten{0, 0};
    readBack_->Unmap(0, &nothingWritten);

    // The frame goes on where it was, in the list reset on the same allocator.
    Check("ID3D12GraphicsCommandList::Reset", list_->Reset(frame_->allocator.Get(), nullptr));
    BindFrameState();
    return image;
}

const char* FeatureLevelText(D3D_FEATURE_LEVEL level) {
    switch (level) {
        case D3D_FEATURE_LEVEL_12_1:
            return "12_1";
        case D3D_FEATURE_LEVEL_12_0:
            return "12_0";
        case D3D_FEATURE_LEVEL_11_1:
            return "11_1";
        case D3D_FEATURE_LEVEL_11_0:
            return "11_0";
        default:
            return "below 11_0";
    }
}

RendererInfo D3D12Driver::Describe() const {
    RendererInfo info =
        DxgiRendererInfo(DescribeDxgiAdapter(adapter_.Get()), GraphicsDriverName(GraphicsDriver::Direct3D12));
    // The device answers with the highest level out of this list, so one that supports more than
    // 12_1 is shown as 12_1. A new level needs an entry here and a case in FeatureLevelText.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_11_1,
                                        D3D_FEATURE_LEVEL_12_0, D3D_FEATURE_LEVEL_12_1};
    D3D12_FEATURE_DATA_FEATURE_LEVELS featureLevels{static_cast<UINT>(std::size(levels)), levels,
                                                    D3D_FEATURE_LEVEL_11_0};
    device_->CheckFeatureSupport(D3D12_FEATURE_FEATURE_LEVELS, &featureLevels, sizeof featureLevels);
    // The field is read and written: it goes in as the highest model asked about and comes back
    // lowered to what the device supports. A runtime that does not know the value fails the call,
    // and the shader model is then left out of the text.
    D3D12_FEATURE_DATA_SHADER_MODEL shaderModel{D3D_SHADER_MODEL_5_1};
    const bool knowsShaderModel =
        SUCCEEDED(device_->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &shaderModel, sizeof shaderModel));
    info.version = std::string("feature level ") + FeatureLevelText(featureLevels.MaxSupportedFeatureLevel);
    if (knowsShaderModel)
        info.version += ", shader model " + std::to_string(shaderModel.HighestShaderModel >> 4) + "." +
                        std::to_string(shaderModel.HighestShaderModel & 0xF);
    info.presentation = swapChain_->Presentation();
    return info;
}

bool D3D12Driver::StartFrameTiming() {
    if (!frameTimer_)
        frameTimer_ =
            StartFrameTimer(CreateD3D12TimestampSlots(*device_, *queue_, *list_, *fence_, nextFenceValue_));
    return frameTimer_ != nullptr;
}

NativeDevice D3D12Driver::Native(int texture, int blendState) {
    NativeDevice native;
    native.device = device_.Get();
    if (texture < 0) return native;
    if (!frameOpen_) OpenFrame();
    if (texture < 0 || static_cast<std::size_t>(texture) >= textures_.size())
        throw PlatformError("no Direct3D 12 texture " + std::to_string(texture));
    if (blendState < 0 || blendState >= BLEND_STATE_COUNT)
        throw PlatformError("no Direct3D 12 blend state " + std::to_string(blendState));
    native.commands = list_.Get();
    native.pipeline = pipelines_[static_cast<std::size_t>(blendState)].Get();
    native.texture = TextureTable(static_cast<std::size_t>(texture)).ptr;
    native.textureParameter = TEXTURE_TABLE;
    native.frameSlot = static_cast<int>(frameIndex_ % FRAMES_IN_FLIGHT);
    return native;
}

// Direct3D 12 keeps no reference for the GPU: the application keeps every object alive until the GPU
// is done with it (Microsoft's binding model overview, "object lifetime management separated from
// binding"), and a real driver may remove the device or crash on one released early. The open frame
// is covered by the next fence value, everything submitted before it by the last one.
void D3D12Driver::ReleaseWhenDone(void* tool) {
    ComPtr<IUnknown> object(static_cast<IUnknown*>(tool));
    if (!object) return;
    releases_.emplace_back(frameOpen_ ? nextFenceValue_ : nextFenceValue_ - 1, std::move(object));
}

void D3D12Driver::ReleaseFinished() {
    if (releases_.empty()) return;
    const UINT64 completed = fence_->GetCompletedValue();
    std::size_t done = 0;
    while (done < releases_.size() && releases_[done].first <= completed) ++done;
    releases_.erase(releases_.begin(), releases_.begin() + static_cast<std::ptrdiff_t>(done));
}

}  // namespace

std::unique_ptr<RenderDriver> CreateDirect3D12Driver(Window& window, DriverTestHooks hooks) {
    return std::make_unique<D3D12Driver>(window, std::move(hooks));
}
