// Direct3D 12 driver: d3d12.dll, dxgi.dll and d3dcompiler_47.dll loaded when it starts; a device at
// feature level 11_0 (the first hardware adapter, else WARP), platform/dxgi's flip-model swap chain on
// its direct queue, one command list recorded per frame on the allocator of its frame slot, at most two
// frames in flight behind one fence. One indexed draw of four ring vertices per DrawQuad; a root
// signature made in code (the texture's table, the vertex shader's table of dual-source weights, the
// screen as root constants, a static nearest sampler) and one pipeline state per blend state, built at
// start from the shaders it shares with the Direct3D 11 driver. Leaves out: depth, mipmaps, multisampling, resizing the
// swap chain (the program's window has a fixed size).
#include "platform/d3d12/d3d12_driver.h"
#include "platform/d3d12/d3d12_buffers.h"

#include "platform/windows/windows_include.h"
// The Direct3D 12 header's methods that return structures are declared with an explicit return slot,
// the calling convention the API's own DLLs use.
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include <d3d12.h>
#include <dxgi1_4.h>

#include <array>
#include <cstdint>
#include <cstring>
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
#include "platform/windows/com_ptr.h"
#include "platform/windows/hresult_text.h"
#include "platform/windows/system_library.h"

namespace {

static_assert(std::is_same_v<HRESULT, long>, "D3D12DriverOptions passes HRESULTs as long");

// Frames recorded ahead of the device, as the Vulkan driver's: a frame's measured interval then holds
// the work of the frame before it.
constexpr int kFramesInFlight = kD3D12FramesInFlight;
// Quads a frame's ring holds before it first grows: 4,096 sprites at 80 bytes each, 320 KB.
constexpr std::uint32_t kInitialRingQuads = 4096;
// Shader-visible texture descriptors: the program makes two textures, tools and tests a few more.
constexpr UINT kMaxTextures = 1024;
// No frame of the benchmark takes this long; a device that does is treated as hung, not waited on.
constexpr DWORD kFrameTimeoutMs = 30 * 1000;
constexpr DWORD kFenceWaitSliceMs = 100;

constexpr DXGI_FORMAT kBackBufferFormat = DXGI_FORMAT_B8G8R8A8_UNORM;

// The runtime's entry points, loaded from the system when the driver starts, so that the program starts
// everywhere and can say which DLL is missing. (dxgi.dll is DxgiFactory's.)
using SerializeRootSignatureFunction = HRESULT(WINAPI*)(const D3D12_ROOT_SIGNATURE_DESC* description,
                                                        D3D_ROOT_SIGNATURE_VERSION version, ID3DBlob** blob,
                                                        ID3DBlob** errors);
struct D3D12Library {
    PFN_D3D12_CREATE_DEVICE createDevice = nullptr;
    SerializeRootSignatureFunction serializeRootSignature = nullptr;
};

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

// Direct3D 12's blend factors, and their alpha counterparts for the alpha channel's blend.
constexpr BlendFactorRow<D3D12_BLEND> kD3D12BlendFactors[] = {
    {BlendFactor::Zero, D3D12_BLEND_ZERO},
    {BlendFactor::One, D3D12_BLEND_ONE},
    {BlendFactor::SourceAlpha, D3D12_BLEND_SRC_ALPHA},
    {BlendFactor::OneMinusSourceAlpha, D3D12_BLEND_INV_SRC_ALPHA},
    {BlendFactor::DestinationColour, D3D12_BLEND_DEST_COLOR},
    {BlendFactor::SecondSourceColour, D3D12_BLEND_SRC1_COLOR},
};
static_assert(FollowsBlendFactors(kD3D12BlendFactors),
              "one Direct3D 12 factor per BlendFactor, in enum order");
constexpr BlendFactorRow<D3D12_BLEND> kD3D12AlphaBlendFactors[] = {
    {BlendFactor::Zero, D3D12_BLEND_ZERO},
    {BlendFactor::One, D3D12_BLEND_ONE},
    {BlendFactor::SourceAlpha, D3D12_BLEND_SRC_ALPHA},
    {BlendFactor::OneMinusSourceAlpha, D3D12_BLEND_INV_SRC_ALPHA},
    {BlendFactor::DestinationColour, D3D12_BLEND_DEST_ALPHA},
    {BlendFactor::SecondSourceColour, D3D12_BLEND_SRC1_ALPHA},
};
static_assert(FollowsBlendFactors(kD3D12AlphaBlendFactors),
              "one alpha factor per BlendFactor, in enum order");

// The masked mode without discard (which Wine's compiler refuses): its pixel shader writes alpha 1 for
// texels at or above the cut and 0 below, and this blend keeps the destination where it wrote 0.
constexpr BlendDescription kMaskedByBlend{true, BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha,
                                          false};

// Root parameters, in the order the root signature declares them: the pixel shaders' texture (t0),
// the vertex shader's table of dual-source weights (its own t0) and the screen's size (b0).
enum RootParameter : UINT { kTextureTable, kWeightTable, kScreenConstants, kRootParameterCount };

struct ScreenConstants {
    float pixelsToClip[2];  // 2 / width, 2 / height
};

// The shader's dualSourceWeights texture: one column per mode code, row 0 alphaConstant,
// alphaFromTexel, alphaCut and row 1 keep, keepPerAlpha, source, as the 2D layer's table has them.
constexpr int kWeightRows = 2;
std::array<float, kDualSourceModeCount * kWeightRows * 4> DualSourceWeightTexels() {
    std::array<float, kDualSourceModeCount * kWeightRows * 4> texels{};
    for (int mode = 0; mode < kDualSourceModeCount; ++mode) {
        const DualSourceWeights& row = kDualSourceWeights[mode];
        float* source = &texels[static_cast<std::size_t>(mode) * 4];
        float* destination = &texels[static_cast<std::size_t>(kDualSourceModeCount + mode) * 4];
        source[0] = row.alphaConstant;
        source[1] = row.alphaFromTexel;
        source[2] = row.alphaCut;
        destination[0] = row.keep;
        destination[1] = row.keepPerAlpha;
        destination[2] = row.source;
    }
    return texels;
}

D3D12_RESOURCE_BARRIER TransitionBarrier(ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                                         D3D12_RESOURCE_STATES after) {
    D3D12_RESOURCE_BARRIER barrier{};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = resource;
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = before;
    barrier.Transition.StateAfter = after;
    return barrier;
}

std::string BlobText(ID3DBlob* blob) {
    if (blob == nullptr) return {};
    std::string text(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::size_t lineEnd = text.find('\n');
    return lineEnd == std::string::npos ? text : text.substr(0, lineEnd);
}

struct D3D12Frame {
    ComPtr<ID3D12CommandAllocator> allocator;
    D3D12VertexRing ring;
    UINT64 fenceValue = 0;  // signalled when the frame's last commands are done
};

class D3D12Driver;

// Frame timing: two timestamp queries per slot, resolved into a read-back buffer in the frame's own
// commands; a slot is read once the fence has passed the frame that resolved it.
class D3D12TimestampSlots final : public TimestampSlots {
public:
    D3D12TimestampSlots(D3D12Driver& driver, ComPtr<ID3D12QueryHeap> heap, ComPtr<ID3D12Resource> results,
                        const UINT64* mapped, UINT64 frequency)
        : driver_(driver),
          heap_(std::move(heap)),
          results_(std::move(results)),
          mapped_(mapped),
          frequency_(frequency) {}
    ~D3D12TimestampSlots() override { results_->Unmap(0, nullptr); }

    void WriteBegin(int slot) override;
    void WriteEnd(int slot) override;
    Read ReadSlot(int slot, std::uint64_t& nanoseconds) override;

private:
    D3D12Driver& driver_;
    ComPtr<ID3D12QueryHeap> heap_;
    ComPtr<ID3D12Resource> results_;
    const UINT64* mapped_;
    UINT64 frequency_;
    std::array<UINT64, kCount> doneAt_{};  // the fence value after which the slot's results are there
};

class D3D12Driver final : public RenderDriver, public NativeDeviceSource {
public:
    D3D12Driver(Window& window, D3D12DriverOptions options);
    ~D3D12Driver() override;
    D3D12Driver(const D3D12Driver&) = delete;
    D3D12Driver& operator=(const D3D12Driver&) = delete;

    int CreateTexture(const RgbaImage& image) override;
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;
    RendererInfo Describe() const override;
    void ResetDeviceState() override {
        if (frameOpen_) BindFrameState();
    }
    bool StartFrameTiming() override;
    void CollectFrameTimes(std::vector<DeviceFrameTime>& into) override {
        if (frameTimer_) frameTimer_->Collect(into);
    }

    // For the timestamp slots.
    ID3D12GraphicsCommandList& List() { return *list_; }
    UINT64 NextFenceValue() const { return nextFenceValue_; }
    UINT64 CompletedFenceValue() const { return fence_->GetCompletedValue(); }

    NativeDevice Native(int texture, int blendState) override;
    // For the tools that draw through the driver's device.
    void ReleaseWhenDone(ComPtr<IUnknown> object);

private:
    HRESULT Filtered(D3D12Call call, HRESULT result) const {
        return options_.resultFilter ? static_cast<HRESULT>(options_.resultFilter(call, result)) : result;
    }
    [[noreturn]] void Fail(const char* call, HRESULT result) const;
    DeviceRemovedReason RemovedReason() const {
        return [device = device_.Get()] { return static_cast<long>(device->GetDeviceRemovedReason()); };
    }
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
    void CreateRootSignature();
    void CreatePipelineStates();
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

    D3D12DriverOptions options_;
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
    std::array<ComPtr<ID3D12Resource>, DxgiSwapChain::kBufferCount> backBuffers_;
    ComPtr<ID3D12DescriptorHeap> textureHeap_;
    D3D12_GPU_DESCRIPTOR_HANDLE textureTableStart_{};  // the heap's first shader-visible handle
    UINT textureStride_ = 0;
    ComPtr<ID3D12RootSignature> rootSignature_;
    // One per blend state (kBlendStates), the dual-source one at its index 0.
    std::array<ComPtr<ID3D12PipelineState>, kBlendStateCount> pipelines_;
    ComPtr<ID3D12Fence> fence_;
    HANDLE fenceEvent_ = nullptr;
    UINT64 nextFenceValue_ = 1;
    std::array<D3D12Frame, kFramesInFlight> frames_;
    // Objects handed over by tools, each with the fence value after which the device no longer reads
    // them, in the order they came.
    std::vector<std::pair<UINT64, ComPtr<IUnknown>>> releases_;
    ComPtr<ID3D12GraphicsCommandList> list_;
    ComPtr<ID3D12Resource> quadIndices_;
    D3D12_INDEX_BUFFER_VIEW indexView_{};
    ComPtr<ID3D12Resource> readBack_;
    UINT64 readBackBytes_ = 0;
    std::vector<ComPtr<ID3D12Resource>> textures_;
    ScreenConstants screen_{};
    // The weights' texture, its view in the heap's last slot (after every image's).
    ComPtr<ID3D12Resource> weights_;

    DrawStateFilter filter_{true};
    std::uint64_t frameIndex_ = 0;
    bool frameOpen_ = false;
    UINT backBufferIndex_ = 0;
    D3D12Frame* frame_ = nullptr;
    std::unique_ptr<FrameTimer> frameTimer_;
};

D3D12Driver::D3D12Driver(Window& window, D3D12DriverOptions options) : options_(std::move(options)) {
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
    CreateRootSignature();
    CreatePipelineStates();

    Check("CreateFence", device_->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence),
                                              reinterpret_cast<void**>(fence_.Put())));
    fenceEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (fenceEvent_ == nullptr) throw PlatformError("cannot set up Direct3D 12: CreateEvent failed");
    for (D3D12Frame& frame : frames_) {
        Check("CreateCommandAllocator", device_->CreateCommandAllocator(
                                            D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator),
                                            reinterpret_cast<void**>(frame.allocator.Put())));
        frame.ring = D3D12VertexRing(*device_, kInitialRingQuads);
    }
    Check("CreateCommandList",
          device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, frames_[0].allocator.Get(), nullptr,
                                     __uuidof(ID3D12GraphicsCommandList),
                                     reinterpret_cast<void**>(list_.Put())));
    Check("Close", list_->Close());

    UploadQuadIndices();

    D3D12_DESCRIPTOR_HEAP_DESC textures{};
    textures.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
    textures.NumDescriptors = kMaxTextures + 1;
    textures.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
    Check("CreateDescriptorHeap",
          device_->CreateDescriptorHeap(&textures, __uuidof(ID3D12DescriptorHeap),
                                        reinterpret_cast<void**>(textureHeap_.Put())));
    textureTableStart_ = textureHeap_->GetGPUDescriptorHandleForHeapStart();
    textureStride_ = device_->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);

    const auto weightTexels = DualSourceWeightTexels();
    std::string failure;
    weights_ = UploadTexture(kDualSourceModeCount, kWeightRows, DXGI_FORMAT_R32G32B32A32_FLOAT, 16,
                             weightTexels.data(), kMaxTextures, failure);
    if (!weights_)
        throw PlatformError("cannot set up Direct3D 12: the dual-source weights' texture: " + failure);
}

D3D12Driver::~D3D12Driver() {
    // Everything submitted is finished before its resources go; a removed device answers at once.
    if (fence_ && queue_) {
        const UINT64 last = nextFenceValue_++;
        if (SUCCEEDED(queue_->Signal(fence_.Get(), last)) && fence_->GetCompletedValue() < last &&
            SUCCEEDED(fence_->SetEventOnCompletion(last, fenceEvent_)))
            WaitForSingleObject(fenceEvent_, kFrameTimeoutMs);
    }
    releases_.clear();
    frameTimer_.reset();
    if (fenceEvent_ != nullptr) CloseHandle(fenceEvent_);
}

void D3D12Driver::Fail(const char* call, HRESULT result) const {
    throw DxgiCallError(call, result, RemovedReason());
}

void D3D12Driver::ChooseDevice() {
    HRESULT lastResult = DXGI_ERROR_NOT_FOUND;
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
    if (options_.resultFilter)
        setup.presentFilter = [filter = options_.resultFilter](long result) {
            return filter(D3D12Call::Present, result);
        };
    swapChain_ = std::make_unique<DxgiSwapChain>(factory_, std::move(setup));
    Check("QueryInterface (IDXGISwapChain3)",
          swapChain_->Get()->QueryInterface(__uuidof(IDXGISwapChain3),
                                            reinterpret_cast<void**>(swapChain3_.Put())));

    D3D12_DESCRIPTOR_HEAP_DESC heap{};
    heap.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
    heap.NumDescriptors = DxgiSwapChain::kBufferCount;
    Check("CreateDescriptorHeap", device_->CreateDescriptorHeap(&heap, __uuidof(ID3D12DescriptorHeap),
                                                                reinterpret_cast<void**>(rtvHeap_.Put())));
    rtvStride_ = device_->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    D3D12_CPU_DESCRIPTOR_HANDLE view = rtvHeap_->GetCPUDescriptorHandleForHeapStart();
    for (UINT i = 0; i < DxgiSwapChain::kBufferCount; ++i) {
        Check("IDXGISwapChain::GetBuffer",
              swapChain3_->GetBuffer(i, __uuidof(ID3D12Resource),
                                     reinterpret_cast<void**>(backBuffers_[i].Put())));
        device_->CreateRenderTargetView(backBuffers_[i].Get(), nullptr, view);
        view.ptr += rtvStride_;
    }
}

void D3D12Driver::CreateRootSignature() {
    D3D12_DESCRIPTOR_RANGE texture{};
    texture.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
    texture.NumDescriptors = 1;
    texture.BaseShaderRegister = 0;
    texture.OffsetInDescriptorsFromTableStart = 0;

    D3D12_ROOT_PARAMETER parameters[kRootParameterCount]{};
    parameters[kTextureTable].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    parameters[kTextureTable].DescriptorTable.NumDescriptorRanges = 1;
    parameters[kTextureTable].DescriptorTable.pDescriptorRanges = &texture;
    parameters[kTextureTable].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    parameters[kWeightTable].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    parameters[kWeightTable].DescriptorTable.NumDescriptorRanges = 1;
    parameters[kWeightTable].DescriptorTable.pDescriptorRanges = &texture;
    parameters[kWeightTable].ShaderVisibility = D3D12_SHADER_VISIBILITY_VERTEX;
    parameters[kScreenConstants].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
    parameters[kScreenConstants].Constants = {0, 0, sizeof(ScreenConstants) / 4};
    parameters[kScreenConstants].ShaderVisibility = D3D12_SHADER_VISIBILITY_VERTEX;

    // Nearest sampling, clamped to the texture's edge.
    D3D12_STATIC_SAMPLER_DESC sampler{};
    sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
    sampler.AddressU = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    sampler.AddressV = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    sampler.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    sampler.MaxLOD = D3D12_FLOAT32_MAX;
    sampler.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
    sampler.ShaderRegister = 0;
    sampler.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;

    D3D12_ROOT_SIGNATURE_DESC description{};
    description.NumParameters = kRootParameterCount;
    description.pParameters = parameters;
    description.NumStaticSamplers = 1;
    description.pStaticSamplers = &sampler;
    description.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;

    ComPtr<ID3DBlob> blob;
    ComPtr<ID3DBlob> errors;
    const HRESULT result =
        library_.serializeRootSignature(&description, D3D_ROOT_SIGNATURE_VERSION_1, blob.Put(), errors.Put());
    if (FAILED(result))
        throw PlatformError(FailedCallText("D3D12SerializeRootSignature", result) + ": " +
                            BlobText(errors.Get()));
    Check("CreateRootSignature",
          device_->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(),
                                       __uuidof(ID3D12RootSignature),
                                       reinterpret_cast<void**>(rootSignature_.Put())));
}

void D3D12Driver::CreatePipelineStates() {
    // The shaders both Direct3D drivers draw with (platform/hlsl/sprite.hlsl, shader model 4.0): the
    // same vertex and three pixel programs as Direct3D 11's, the same weights.
    const SpriteShaderCode shaders = CompileSpriteShaders();
    const auto bytecode = [](const std::vector<unsigned char>& code) {
        return D3D12_SHADER_BYTECODE{code.data(), code.size()};
    };

    const D3D12_INPUT_ELEMENT_DESC layout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(ModeVertex, x),
         D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(ModeVertex, u),
         D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, offsetof(ModeVertex, r),
         D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };

    for (int state = 0; state < kBlendStateCount; ++state) {
        const BlendDescription& blend = kBlendStates[state].alphaTest ? kMaskedByBlend : kBlendStates[state];
        const std::vector<unsigned char>& pixelShader = state == kDualSourceBlendState
                                                            ? shaders.dualSourcePixel
                                                        : kBlendStates[state].alphaTest ? shaders.maskedPixel
                                                                                        : shaders.spritePixel;
        D3D12_GRAPHICS_PIPELINE_STATE_DESC description{};
        description.pRootSignature = rootSignature_.Get();
        description.VS = bytecode(shaders.spriteVertex);
        description.PS = bytecode(pixelShader);
        D3D12_RENDER_TARGET_BLEND_DESC& target = description.BlendState.RenderTarget[0];
        target.BlendEnable = blend.blend ? TRUE : FALSE;
        target.SrcBlend = BlendFactorIn(kD3D12BlendFactors, blend.source);
        target.DestBlend = BlendFactorIn(kD3D12BlendFactors, blend.destination);
        target.BlendOp = D3D12_BLEND_OP_ADD;
        target.SrcBlendAlpha = BlendFactorIn(kD3D12AlphaBlendFactors, blend.source);
        target.DestBlendAlpha = BlendFactorIn(kD3D12AlphaBlendFactors, blend.destination);
        target.BlendOpAlpha = D3D12_BLEND_OP_ADD;
        target.LogicOp = D3D12_LOGIC_OP_NOOP;
        target.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
        description.SampleMask = UINT_MAX;
        description.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
        description.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;  // mirrored quads are drawn
        description.RasterizerState.DepthClipEnable = TRUE;
        description.DepthStencilState.DepthEnable = FALSE;
        description.DepthStencilState.StencilEnable = FALSE;
        description.InputLayout = {layout, static_cast<UINT>(std::size(layout))};
        description.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
        description.NumRenderTargets = 1;
        description.RTVFormats[0] = kBackBufferFormat;
        description.SampleDesc.Count = 1;
        Check("CreateGraphicsPipelineState",
              device_->CreateGraphicsPipelineState(&description, __uuidof(ID3D12PipelineState),
                                                   reinterpret_cast<void**>(pipelines_[state].Put())));
    }
}

void D3D12Driver::WaitForFence(UINT64 value) {
    const UINT64 completed = fence_->GetCompletedValue();
    if (completed == UINT64_MAX) Fail("ID3D12Fence::GetCompletedValue", DXGI_ERROR_DEVICE_REMOVED);
    if (completed >= value) return;
    Check("SetEventOnCompletion",
          Filtered(D3D12Call::SetEventOnCompletion, fence_->SetEventOnCompletion(value, fenceEvent_)));
    // In slices, so that a device removed meanwhile (whose fence never moves again) is told at once.
    for (DWORD waited = 0; WaitForSingleObject(fenceEvent_, kFenceWaitSliceMs) != WAIT_OBJECT_0;
         waited += kFenceWaitSliceMs) {
        const HRESULT removed = device_->GetDeviceRemovedReason();
        if (FAILED(removed)) Fail("ID3D12Device::GetDeviceRemovedReason", removed);
        if (waited >= kFrameTimeoutMs) Fail("waiting for the frame's fence", DXGI_ERROR_DEVICE_HUNG);
    }
    if (fence_->GetCompletedValue() == UINT64_MAX)
        Fail("ID3D12Fence::GetCompletedValue", DXGI_ERROR_DEVICE_REMOVED);
}

// Closes the list, hands it to the queue and signals the fence after it; returns the fence value.
UINT64 D3D12Driver::SubmitList() {
    Check("Close", Filtered(D3D12Call::Close, list_->Close()));
    ID3D12CommandList* lists[] = {list_.Get()};
    queue_->ExecuteCommandLists(1, lists);
    const UINT64 value = nextFenceValue_++;
    Check("Signal", Filtered(D3D12Call::Signal, queue_->Signal(fence_.Get(), value)));
    frame_->fenceValue = value;
    return value;
}

void D3D12Driver::OpenFrame() {
    swapChain_->WaitForFrameLatency();
    frame_ = &frames_[frameIndex_ % kFramesInFlight];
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
    list_->SetGraphicsRoot32BitConstants(kScreenConstants, sizeof screen_ / 4, &screen_, 0);
    list_->SetGraphicsRootDescriptorTable(kWeightTable, TextureTable(kMaxTextures));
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
    if (textures_.size() >= kMaxTextures)
        throw TextureError(image, "the driver holds " + std::to_string(kMaxTextures) + " textures already");
    std::string failure;
    ComPtr<ID3D12Resource> texture = UploadTexture(image.width, image.height, DXGI_FORMAT_R8G8B8A8_UNORM, 4,
                                                   image.pixels.data(), textures_.size(), failure);
    if (!texture) throw TextureError(image, failure);
    textures_.push_back(std::move(texture));
    return static_cast<int>(textures_.size()) - 1;
}

// A texture of `width` x `height` texels of `texelBytes` each, rows from the top, copied through an
// upload buffer on a list of its own (a frame being recorded goes on undisturbed, and the queue runs
// the copy before any frame submitted later), with its view in the heap's slot `slot`. Null with
// `failure` naming the call that failed.
ComPtr<ID3D12Resource> D3D12Driver::UploadTexture(int width, int height, DXGI_FORMAT format, int texelBytes,
                                                  const void* texels, std::size_t slot,
                                                  std::string& failure) {
    D3D12_RESOURCE_DESC description{};
    description.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    description.Width = static_cast<UINT64>(width);
    description.Height = static_cast<UINT>(height);
    description.DepthOrArraySize = 1;
    description.MipLevels = 1;
    description.Format = format;
    description.SampleDesc.Count = 1;
    description.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    D3D12_HEAP_PROPERTIES heap{};
    heap.Type = D3D12_HEAP_TYPE_DEFAULT;
    ComPtr<ID3D12Resource> texture;
    HRESULT result = device_->CreateCommittedResource(
        &heap, D3D12_HEAP_FLAG_NONE, &description, D3D12_RESOURCE_STATE_COPY_DEST, nullptr,
        __uuidof(ID3D12Resource), reinterpret_cast<void**>(texture.Put()));
    if (FAILED(result)) {
        failure = FailedCallText("CreateCommittedResource", result);
        return {};
    }

    // The texels go through an upload buffer in the copy's row layout (rows aligned to 256 bytes).
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint{};
    UINT64 uploadBytes = 0;
    device_->GetCopyableFootprints(&description, 0, 1, 0, &footprint, nullptr, nullptr, &uploadBytes);
    ComPtr<ID3D12Resource> upload = CreateHostBuffer(*device_, D3D12_HEAP_TYPE_UPLOAD, uploadBytes, result);
    if (FAILED(result)) {
        failure = FailedCallText("CreateCommittedResource (upload)", result);
        return {};
    }
    auto* mapped = static_cast<std::uint8_t*>(MapWhole(*upload, result, false));
    if (FAILED(result)) {
        failure = FailedCallText("Map", result);
        return {};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(texelBytes);
    for (int y = 0; y < height; ++y)
        std::memcpy(mapped + footprint.Offset + static_cast<std::size_t>(y) * footprint.Footprint.RowPitch,
                    static_cast<const std::uint8_t*>(texels) + static_cast<std::size_t>(y) * rowBytes,
                    rowBytes);
    upload->Unmap(0, nullptr);

    RunCopyList([&](ID3D12GraphicsCommandList& copy) {
        D3D12_TEXTURE_COPY_LOCATION destination{};
        destination.pResource = texture.Get();
        destination.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        destination.SubresourceIndex = 0;
        D3D12_TEXTURE_COPY_LOCATION source{};
        source.pResource = upload.Get();
        source.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        source.PlacedFootprint = footprint;
        copy.CopyTextureRegion(&destination, 0, 0, 0, &source, nullptr);
        // Both the pixel shaders (images) and the vertex shader (the weights) read textures.
        const D3D12_RESOURCE_BARRIER toShader = TransitionBarrier(
            texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST,
            D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE);
        copy.ResourceBarrier(1, &toShader);
    });

    D3D12_CPU_DESCRIPTOR_HANDLE view = textureHeap_->GetCPUDescriptorHandleForHeapStart();
    view.ptr += slot * textureStride_;
    device_->CreateShaderResourceView(texture.Get(), nullptr, view);
    return texture;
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

// The quads' index buffer in the default heap, as Direct3D 11's immutable one, so that each draw reads
// its indices from video memory, not across the bus from an upload heap (which Microsoft's
// D3D12_HEAP_TYPE documentation meant for data the CPU writes once and the GPU reads once, short of
// the GPU's full bandwidth). The upload buffer it is copied from goes once the copy is done.
void D3D12Driver::UploadQuadIndices() {
    HRESULT result = S_OK;
    ComPtr<ID3D12Resource> upload =
        CreateHostBuffer(*device_, D3D12_HEAP_TYPE_UPLOAD, sizeof kQuadTriangleIndices, result);
    Check("CreateCommittedResource (index upload)", result);
    void* mapped = MapWhole(*upload, result, false);
    Check("Map (index upload)", result);
    std::memcpy(mapped, kQuadTriangleIndices, sizeof kQuadTriangleIndices);
    upload->Unmap(0, nullptr);

    quadIndices_ = CreateDeviceBuffer(*device_, sizeof kQuadTriangleIndices, result);
    Check("CreateCommittedResource (index buffer)", result);
    RunCopyList([&](ID3D12GraphicsCommandList& copy) {
        copy.CopyBufferRegion(quadIndices_.Get(), 0, upload.Get(), 0, sizeof kQuadTriangleIndices);
        const D3D12_RESOURCE_BARRIER toIndices = TransitionBarrier(
            quadIndices_.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_INDEX_BUFFER);
        copy.ResourceBarrier(1, &toIndices);
    });
    indexView_ = {quadIndices_->GetGPUVirtualAddress(), sizeof kQuadTriangleIndices, DXGI_FORMAT_R16_UINT};
}

void D3D12Driver::Clear() {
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
        list_->SetGraphicsRootDescriptorTable(kTextureTable, TextureTable(static_cast<std::size_t>(texture)));
    if (states.setBlendState)
        list_->SetPipelineState(pipelines_[static_cast<std::size_t>(states.blendState)].Get());
    INT firstVertex = 0;
    WriteModeQuad(frame_->ring.NextQuad(*list_, firstVertex), quad, colour, states.vertexAlpha);
    list_->DrawIndexedInstanced(static_cast<UINT>(std::size(kQuadTriangleIndices)), 1, 0, firstVertex, 0);
}

void D3D12Driver::Present() {
    if (!frameOpen_) OpenFrame();
    if (frameTimer_) frameTimer_->FrameEnded();
    const D3D12_RESOURCE_BARRIER toPresent =
        TransitionBarrier(backBuffers_[backBufferIndex_].Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                          D3D12_RESOURCE_STATE_PRESENT);
    list_->ResourceBarrier(1, &toPresent);
    frameOpen_ = false;
    ++frameIndex_;
    SubmitList();
    swapChain_->Present();
}

RgbaImage D3D12Driver::ReadBackBuffer() {
    if (!frameOpen_) OpenFrame();
    ID3D12Resource* backBuffer = backBuffers_[backBufferIndex_].Get();
    const D3D12_RESOURCE_DESC description = backBuffer->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint{};
    UINT64 bytes = 0;
    device_->GetCopyableFootprints(&description, 0, 1, 0, &footprint, nullptr, nullptr, &bytes);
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
    barrier =
        TransitionBarrier(backBuffer, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_RENDER_TARGET);
    list_->ResourceBarrier(1, &barrier);
    WaitForFence(SubmitList());

    HRESULT result = S_OK;
    const void* mapped = MapWhole(*readBack_, result, true);
    if (FAILED(result)) Fail("Map (read-back buffer)", result);
    RgbaImage image =
        ImageFromBackBuffer(static_cast<const std::uint8_t*>(mapped) + footprint.Offset,
                            static_cast<int>(description.Width), static_cast<int>(description.Height),
                            footprint.Footprint.RowPitch, PixelBytes::Bgra, RowOrder::TopDown);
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
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_11_1,
                                        D3D_FEATURE_LEVEL_12_0, D3D_FEATURE_LEVEL_12_1};
    D3D12_FEATURE_DATA_FEATURE_LEVELS featureLevels{static_cast<UINT>(std::size(levels)), levels,
                                                    D3D_FEATURE_LEVEL_11_0};
    device_->CheckFeatureSupport(D3D12_FEATURE_FEATURE_LEVELS, &featureLevels, sizeof featureLevels);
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
    if (frameTimer_) return true;
    UINT64 frequency = 0;
    if (FAILED(queue_->GetTimestampFrequency(&frequency)) || frequency == 0) return false;
    D3D12_QUERY_HEAP_DESC heapDescription{};
    heapDescription.Type = D3D12_QUERY_HEAP_TYPE_TIMESTAMP;
    heapDescription.Count = 2 * TimestampSlots::kCount;
    ComPtr<ID3D12QueryHeap> heap;
    if (FAILED(device_->CreateQueryHeap(&heapDescription, __uuidof(ID3D12QueryHeap),
                                        reinterpret_cast<void**>(heap.Put()))))
        return false;
    HRESULT result = S_OK;
    ComPtr<ID3D12Resource> results = CreateHostBuffer(*device_, D3D12_HEAP_TYPE_READBACK,
                                                      2 * TimestampSlots::kCount * sizeof(UINT64), result);
    if (FAILED(result)) return false;
    // A read-back buffer may stay mapped; each slot is read only after the fence says it was written.
    const void* mapped = MapWhole(*results, result, true);
    if (FAILED(result)) return false;
    frameTimer_ = StartFrameTimer(std::make_unique<D3D12TimestampSlots>(
        *this, std::move(heap), std::move(results), static_cast<const UINT64*>(mapped), frequency));
    return true;
}

void D3D12TimestampSlots::WriteBegin(int slot) {
    driver_.List().EndQuery(heap_.Get(), D3D12_QUERY_TYPE_TIMESTAMP, static_cast<UINT>(2 * slot));
}

void D3D12TimestampSlots::WriteEnd(int slot) {
    ID3D12GraphicsCommandList& list = driver_.List();
    list.EndQuery(heap_.Get(), D3D12_QUERY_TYPE_TIMESTAMP, static_cast<UINT>(2 * slot + 1));
    list.ResolveQueryData(heap_.Get(), D3D12_QUERY_TYPE_TIMESTAMP, static_cast<UINT>(2 * slot), 2,
                          results_.Get(), static_cast<UINT64>(2 * slot) * sizeof(UINT64));
    // The frame's list is submitted with the next fence value.
    doneAt_[static_cast<std::size_t>(slot)] = driver_.NextFenceValue();
}

TimestampSlots::Read D3D12TimestampSlots::ReadSlot(int slot, std::uint64_t& nanoseconds) {
    const UINT64 completed = driver_.CompletedFenceValue();
    if (completed == UINT64_MAX) return Read::Lost;  // a removed device
    if (completed < doneAt_[static_cast<std::size_t>(slot)]) return Read::Pending;
    const UINT64 begin = mapped_[2 * slot];
    const UINT64 end = mapped_[2 * slot + 1];
    if (end < begin) return Read::Lost;
    nanoseconds =
        static_cast<std::uint64_t>(static_cast<double>(end - begin) * 1e9 / static_cast<double>(frequency_));
    return Read::Ready;
}

NativeDevice D3D12Driver::Native(int texture, int blendState) {
    NativeDevice native;
    native.device = device_.Get();
    if (texture < 0) return native;
    if (!frameOpen_) OpenFrame();
    if (texture < 0 || static_cast<std::size_t>(texture) >= textures_.size())
        throw PlatformError("no Direct3D 12 texture " + std::to_string(texture));
    if (blendState < 0 || blendState >= kBlendStateCount)
        throw PlatformError("no Direct3D 12 blend state " + std::to_string(blendState));
    native.commands = list_.Get();
    native.pipeline = pipelines_[static_cast<std::size_t>(blendState)].Get();
    native.texture = TextureTable(static_cast<std::size_t>(texture)).ptr;
    native.textureParameter = kTextureTable;
    native.frameSlot = static_cast<int>(frameIndex_ % kFramesInFlight);
    return native;
}

// Direct3D 12 keeps no reference for the GPU: the application keeps every object alive until the GPU
// is done with it (Microsoft's binding model overview, "object lifetime management separated from
// binding"), and a real driver may remove the device or crash on one released early. The open frame
// is covered by the next fence value, everything submitted before it by the last one.
void D3D12Driver::ReleaseWhenDone(ComPtr<IUnknown> object) {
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

D3D12Driver& AsD3D12Driver(RenderDriver& driver) {
    auto* d3d12 = dynamic_cast<D3D12Driver*>(&driver);
    if (d3d12 == nullptr) throw PlatformError("not a Direct3D 12 driver");
    return *d3d12;
}

}  // namespace

void Direct3D12DriverReleaseWhenDone(RenderDriver& driver, void* object) {
    ComPtr<IUnknown> owned(static_cast<IUnknown*>(object));
    AsD3D12Driver(driver).ReleaseWhenDone(std::move(owned));
}

std::unique_ptr<RenderDriver> CreateDirect3D12Driver(Window& window, D3D12DriverOptions options) {
    return std::make_unique<D3D12Driver>(window, std::move(options));
}
