// Direct3D 11 driver: every state object made at start (D3D11Pipeline, and an immutable index buffer of
// one quad), textures as immutable R8G8B8A8 resources, and per quad a Map of a dynamic vertex ring
// (NO_OVERWRITE, DISCARD at the wrap) and one DrawIndexed. Only changed state is sent, as the shared
// state filter judges it. Leaves out: depth and stencil, multisampling, mipmaps.
#include "platform/d3d11/d3d11_driver.h"

#include "platform/win32/windows_include.h"
#include <d3d11.h>
#include <dxgi1_2.h>

#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/backend_table.h"
#include "platform/d3d11/d3d11_frame_timing.h"
#include "platform/d3d11/d3d11_pipeline.h"
#include "platform/dxgi/dxgi_presentation.h"
#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/draw_state_filter.h"
#include "platform/gfx2d/mode_vertex.h"
#include "platform/gfx2d/native_device.h"
#include "platform/gfx2d/read_back.h"
#include "platform/gfx2d/texture_check.h"
#include "platform/hlsl/hlsl_shaders.h"
#include "platform/platform_error.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/hresult_text.h"
#include "platform/win32/system_library.h"

namespace {

static_assert(std::is_same_v<HRESULT, long>, "DriverTestHooks passes HRESULTs as long");

// Quads the vertex ring holds before it wraps; a frame of more quads wraps several times.
constexpr UINT RING_QUADS = 4096;
constexpr UINT VERTICES_PER_QUAD = 4;

constexpr D3D_FEATURE_LEVEL FEATURE_LEVELS[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0,
                                                D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};

// The enum keeps the major number from bit 12 up and the minor in bits 8 to 11: 11_1 is 0xb100, so
// the shifts give 11 and 1, and the text "11_1".
std::string FeatureLevelName(D3D_FEATURE_LEVEL level) {
    const unsigned value = static_cast<unsigned>(level);
    return std::to_string(value >> 12) + "_" + std::to_string((value >> 8) & 0xF);
}

class D3D11Driver final : public RenderDriver, public NativeDeviceSource {
public:
    D3D11Driver(Window& window, DriverTestHooks hooks);
    ~D3D11Driver() override;
    D3D11Driver(const D3D11Driver&) = delete;
    D3D11Driver& operator=(const D3D11Driver&) = delete;

    int CreateTexture(const RgbaImage& image) override;
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;
    RendererInfo Describe() const override;
    bool LastPresentShown() const override { return swapChain_->LastShown(); }
    void ResetDeviceState() override {
        ApplyFixedStates();
        filter_.ForgetDeviceState();
        pixelShader_ = nullptr;
    }
    bool StartFrameTiming() override {
        if (!frameTimer_) frameTimer_ = StartFrameTimer(CreateD3D11TimestampSlots(*device_, *context_));
        return frameTimer_ != nullptr;
    }
    void CollectFrameTimes(std::vector<DeviceFrameTime>& into) override {
        if (frameTimer_) frameTimer_->Collect(into);
    }

    NativeDevice Native(int /*texture*/, int /*blendState*/) override {
        return {.device = device_.Get(), .commands = context_.Get()};
    }

private:
    HRESULT Filtered(DriverCall call, HRESULT result) const {
        return hooks_.resultFilter ? static_cast<HRESULT>(hooks_.resultFilter(call, result)) : result;
    }
    long RemovedReason() const {
        return Filtered(DriverCall::GetDeviceRemovedReason, device_->GetDeviceRemovedReason());
    }
    PlatformError CallError(const char* call, HRESULT result) const {
        return DxgiCallError(call, result, [this] { return RemovedReason(); });
    }
    void CreateDevice();
    void CreateBuffers();
    void CreateTargets();
    void ApplyFixedStates();
    void ApplyBlendState(int state);

    DriverTestHooks hooks_;
    int width_ = 0;
    int height_ = 0;
    std::optional<DxgiFactory> factory_;  // loaded once d3d11.dll is known to be there
    ComPtr<IDXGIAdapter1> adapter_;
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> context_;
    D3D_FEATURE_LEVEL featureLevel_ = D3D_FEATURE_LEVEL_10_0;
    std::unique_ptr<DxgiSwapChain> swapChain_;
    ComPtr<ID3D11RenderTargetView> target_;
    ComPtr<ID3D11Texture2D> staging_;  // made on the first read-back

    std::unique_ptr<D3D11Pipeline> pipeline_;
    ComPtr<ID3D11Buffer> vertexRing_;
    ComPtr<ID3D11Buffer> quadIndices_;

    TextureLimit textureLimit_{GraphicsDriver::Direct3D11, 0, 0};
    std::vector<D3D11Texture> textures_;
    UINT ringQuad_ = RING_QUADS;  // the next quad's place in the ring; at the end, the next Map discards
    // Serves only for the comparison in ApplyBlendState; no reference is held through it.
    ID3D11PixelShader* pixelShader_ = nullptr;  // the one the context holds; null when not known
    DrawStateFilter filter_{true};
    // Null until a traced run asks for device times; its queries go before the device.
    std::unique_ptr<FrameTimer> frameTimer_;
};

D3D11Driver::D3D11Driver(Window& window, DriverTestHooks hooks) : hooks_(std::move(hooks)) {
    const auto hwnd = static_cast<HWND>(window.NativeHandle());
    RECT client{};
    if (hwnd == nullptr || !GetClientRect(hwnd, &client) || client.right <= 0 || client.bottom <= 0)
        throw PlatformError("cannot set up Direct3D 11: the window has no client area");
    width_ = client.right;
    height_ = client.bottom;

    // Every DLL before the first call, so that a missing one is named whatever else fails.
    std::string whyNot;
    if (SystemLibraryEntry("d3d11.dll", "D3D11CreateDevice", whyNot) == nullptr)
        throw PlatformError("no Direct3D 11 on this system: " + whyNot);
    factory_.emplace();
    RequireSpriteShaderCompiler();
    CreateDevice();
    pipeline_ = std::make_unique<D3D11Pipeline>(*device_, width_, height_);
    CreateBuffers();

    DxgiSwapChainSetup setup;
    setup.window = hwnd;
    setup.width = width_;
    setup.height = height_;
    setup.deviceOrQueue = device_.Get();
    setup.removedReason = [this] { return RemovedReason(); };
    if (hooks_.resultFilter)
        setup.presentFilter = [this](long result) { return Filtered(DriverCall::Present, result); };
    swapChain_ = std::make_unique<DxgiSwapChain>(*factory_, std::move(setup));
    CreateTargets();

    const int side = featureLevel_ >= D3D_FEATURE_LEVEL_11_0 ? D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION
                                                             : D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION;
    textureLimit_ = TextureLimit{GraphicsDriver::Direct3D11, side, side};
    ApplyFixedStates();
}

D3D11Driver::~D3D11Driver() {
    // Nothing bound keeps a resource alive past its owner; the commands queued so far go to the device
    // before it goes.
    if (context_) {
        context_->ClearState();
        context_->Flush();
    }
    frameTimer_.reset();
    textures_.clear();
    pipeline_.reset();
    // The view holds a reference to the back buffer, so it goes before the swap chain. The
    // buffers, context and device follow as members, in reverse order of declaration.
    target_.Reset();
    swapChain_.reset();
}

// The first hardware adapter, else WARP, the software rasteriser Windows always has. A device that
// refuses every feature level from 10_0 up is no device here.
void D3D11Driver::CreateDevice() {
    std::string whyNot;
    const auto create =
        SystemLibraryFunction<PFN_D3D11_CREATE_DEVICE>("d3d11.dll", "D3D11CreateDevice", whyNot);
    const UINT flags = D3D11_CREATE_DEVICE_SINGLETHREADED;
    const auto attempt = [&](IDXGIAdapter* adapter, D3D_DRIVER_TYPE type) {
        HRESULT result = create(adapter, type, nullptr, flags, FEATURE_LEVELS, std::size(FEATURE_LEVELS),
                                D3D11_SDK_VERSION, device_.Put(), &featureLevel_, context_.Put());
        // The Direct3D 11.0 runtime does not know 11_1 and refuses the whole list.
        if (result == E_INVALIDARG)
            result = create(adapter, type, nullptr, flags, FEATURE_LEVELS + 1, std::size(FEATURE_LEVELS) - 1,
                            D3D11_SDK_VERSION, device_.Put(), &featureLevel_, context_.Put());
        return result;
    };

    std::string failures;
    adapter_ = factory_->HardwareAdapter(0);
    if (adapter_) {
        const HRESULT result = attempt(adapter_.Get(), D3D_DRIVER_TYPE_UNKNOWN);
        if (SUCCEEDED(result)) return;
        failures = FailedCallText("D3D11CreateDevice", result);
    }
    const HRESULT result = attempt(nullptr, D3D_DRIVER_TYPE_WARP);
    if (FAILED(result)) {
        const std::string warp = FailedCallText("D3D11CreateDevice (WARP)", result);
        throw PlatformError("cannot set up Direct3D 11: " +
                            (failures.empty() ? warp : failures + "; " + warp));
    }
    // WARP's device comes from a factory of its own, and its swap chain must too.
    factory_ = DxgiFactory::OfDevice(device_.Get());
    adapter_ = AdapterOfDevice(device_.Get());
}

void D3D11Driver::CreateBuffers() {
    const auto check = [](const char* call, HRESULT result) {
        if (FAILED(result)) throw PlatformError("cannot set up Direct3D 11: " + FailedCallText(call, result));
    };
    D3D11_BUFFER_DESC ring{};
    ring.ByteWidth = RING_QUADS * VERTICES_PER_QUAD * sizeof(ModeVertex);
    ring.Usage = D3D11_USAGE_DYNAMIC;
    ring.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    ring.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    check("CreateBuffer", device_->CreateBuffer(&ring, nullptr, vertexRing_.Put()));

    D3D11_BUFFER_DESC indices{};
    indices.ByteWidth = sizeof QUAD_TRIANGLE_INDICES;
    indices.Usage = D3D11_USAGE_IMMUTABLE;
    indices.BindFlags = D3D11_BIND_INDEX_BUFFER;
    const D3D11_SUBRESOURCE_DATA indexData{QUAD_TRIANGLE_INDICES, 0, 0};
    check("CreateBuffer", device_->CreateBuffer(&indices, &indexData, quadIndices_.Put()));
}

// In Direct3D 11 buffer 0 stands for the current back buffer after each Present as well, so this
// one view lasts for the driver's life.
void D3D11Driver::CreateTargets() {
    ComPtr<ID3D11Texture2D> backBuffer;
    HRESULT result = swapChain_->Get()->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                                  reinterpret_cast<void**>(backBuffer.Put()));
    if (FAILED(result))
        throw PlatformError("cannot set up Direct3D 11: " + FailedCallText("GetBuffer", result));
    result = device_->CreateRenderTargetView(backBuffer.Get(), nullptr, target_.Put());
    if (FAILED(result))
        throw PlatformError("cannot set up Direct3D 11: " + FailedCallText("CreateRenderTargetView", result));
}

// Everything no quad changes; at creation and at every reset. The render target goes again at every
// Clear: a flip-model Present unbinds it.
void D3D11Driver::ApplyFixedStates() {
    ID3D11DeviceContext& context = *context_;
    pipeline_->BindFixed(context);
    // The ring is bound from its start and stays so; a quad's place reaches the device as
    // DrawIndexed's base vertex, which spares a new binding per quad.
    const UINT stride = sizeof(ModeVertex);
    const UINT offset = 0;
    ID3D11Buffer* ring = vertexRing_.Get();
    context.IASetVertexBuffers(0, 1, &ring, &stride, &offset);
    context.IASetIndexBuffer(quadIndices_.Get(), DXGI_FORMAT_R16_UINT, 0);
    ID3D11RenderTargetView* target = target_.Get();
    context.OMSetRenderTargets(1, &target, nullptr);
}

// The number returned is the place in textures_, from 0 up. Textures are removed only in the
// destructor, so a number stays valid as long as the driver. The size check comes first, so that a
// refused image takes no number.
int D3D11Driver::CreateTexture(const RgbaImage& image) {
    CheckTextureImage(image, textureLimit_);
    textures_.push_back(CreateD3D11Texture(*device_, image));
    return static_cast<int>(textures_.size()) - 1;
}

// The timer begins before the frame's first command, so the clear counts in the device time.
void D3D11Driver::Clear() {
    if (frameTimer_) frameTimer_->FrameBegun();
    ID3D11RenderTargetView* target = target_.Get();
    context_->OMSetRenderTargets(1, &target, nullptr);
    const float black[4] = {0, 0, 0, 1};
    context_->ClearRenderTargetView(target, black);
    filter_.NewFrame();
}

void D3D11Driver::Present() {
    // Ends the timed span before the swap, which is therefore not part of it.
    if (frameTimer_) frameTimer_->FrameEnded();
    swapChain_->Present();
}

void D3D11Driver::ApplyBlendState(int state) {
    // A null blend factor means 1 in all four channels, and the full mask lets every sample be
    // written.
    context_->OMSetBlendState(pipeline_->BlendState(state), nullptr, 0xFFFFFFFFu);
    ID3D11PixelShader* program = pipeline_->PixelShader(state);
    // The program depends on the blend state, but two states may share one; then only the blend
    // state is sent.
    if (program != pixelShader_) {
        context_->PSSetShader(program, nullptr, 0);
        pixelShader_ = program;
    }
}

void D3D11Driver::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    const QuadStates states = filter_.Next(texture, blend);
    if (states.bindTexture) {
        ID3D11ShaderResourceView* view = textures_[static_cast<std::size_t>(texture)].view.Get();
        context_->PSSetShaderResources(0, 1, &view);
    }
    if (states.setBlendState) ApplyBlendState(states.blendState);

    // Quads already written stay as the device reads them; at the ring's end the buffer is renamed.
    D3D11_MAP map = D3D11_MAP_WRITE_NO_OVERWRITE;
    if (ringQuad_ == RING_QUADS) {
        map = D3D11_MAP_WRITE_DISCARD;
        ringQuad_ = 0;
    }
    D3D11_MAPPED_SUBRESOURCE mapped{};
    const HRESULT result = Filtered(DriverCall::Map, context_->Map(vertexRing_.Get(), 0, map, 0, &mapped));
    if (FAILED(result)) throw CallError("ID3D11DeviceContext::Map", result);
    WriteModeQuad(static_cast<ModeVertex*>(mapped.pData) + ringQuad_ * VERTICES_PER_QUAD, quad, colour,
                  states.vertexAlpha);
    context_->Unmap(vertexRing_.Get(), 0);
    context_->DrawIndexed(std::size(QUAD_TRIANGLE_INDICES), 0,
                          static_cast<INT>(ringQuad_ * VERTICES_PER_QUAD));
    ++ringQuad_;
}

// The processor cannot map the back buffer itself, so it is copied to a staging texture first. The
// Map there waits until the device has finished the copy and the drawing before it. Call it before
// Present to get the frame just drawn.
RgbaImage D3D11Driver::ReadBackBuffer() {
    const auto fail = [](const char* call, HRESULT result) {
        return PlatformError("cannot read the back buffer: " + FailedCallText(call, result));
    };
    ComPtr<ID3D11Texture2D> backBuffer;
    HRESULT result = swapChain_->Get()->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                                  reinterpret_cast<void**>(backBuffer.Put()));
    if (FAILED(result)) throw fail("GetBuffer", result);
    D3D11_TEXTURE2D_DESC description{};
    backBuffer->GetDesc(&description);
    if (!staging_) {
        // CopyResource needs equal size and format, so the description is the back buffer's own;
        // only usage, access and flags change, as a staging texture may have no bind flags.
        D3D11_TEXTURE2D_DESC staging = description;
        staging.Usage = D3D11_USAGE_STAGING;
        staging.BindFlags = 0;
        staging.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        staging.MiscFlags = 0;
        result = device_->CreateTexture2D(&staging, nullptr, staging_.Put());
        if (FAILED(result)) throw fail("CreateTexture2D", result);
    }
    context_->CopyResource(staging_.Get(), backBuffer.Get());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    result = context_->Map(staging_.Get(), 0, D3D11_MAP_READ, 0, &mapped);
    if (FAILED(result)) throw fail("Map", result);
    // B8G8R8A8 is B, G, R, A in memory.
    RgbaImage image = ImageFromBackBuffer(mapped.pData, static_cast<int>(description.Width),
                                          static_cast<int>(description.Height), mapped.RowPitch,
                                          PixelBytes::Bgra, RowOrder::TopDown);
    context_->Unmap(staging_.Get(), 0);
    return image;
}

RendererInfo D3D11Driver::Describe() const {
    RendererInfo info =
        DxgiRendererInfo(DescribeDxgiAdapter(adapter_.Get()), GraphicsDriverName(GraphicsDriver::Direct3D11));
    info.version = "feature level " + FeatureLevelName(featureLevel_);
    info.presentation = swapChain_->Presentation();
    return info;
}

}  // namespace

std::unique_ptr<RenderDriver> CreateDirect3D11Driver(Window& window, DriverTestHooks hooks) {
    return std::make_unique<D3D11Driver>(window, std::move(hooks));
}
