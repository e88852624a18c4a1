// Direct3D 9 driver: a windowed device with one back buffer, managed A8R8G8B8 textures and one
// pre-transformed triangle fan per DrawQuad, behind the shared state filter so that only changed state
// is sent; recovers a lost device by Reset. Implements every blend mode, nearest sampling and back-buffer
// read-back. Leaves out: depth/stencil, vertex buffers, shaders, default-pool resources.
#include "platform/d3d9/d3d9_driver.h"

#include "platform/win32/windows_include.h"
#include <d3d9.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/backend_table.h"
#include "platform/d3d9/d3d9_frame_timing.h"
#include "platform/dxgi/dxgi_adapters.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/draw_state_filter.h"
#include "platform/gfx2d/native_device.h"
#include "platform/gfx2d/read_back.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/gfx2d/texture_check.h"
#include "platform/services/win32_text.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/hresult_text.h"

namespace {

static_assert(std::is_same_v<HRESULT, long>, "DriverTestHooks passes HRESULTs as long");

// Direct3D 9's blend factors (D3DBLEND_SRCCOLOR2 is Direct3D 9Ex's second source, listed only to
// complete the table: this driver has no dual-source state).
constexpr BlendFactorRow<D3DBLEND> D3D9_BLEND_FACTORS[] = {
    {BlendFactor::Zero, D3DBLEND_ZERO},
    {BlendFactor::One, D3DBLEND_ONE},
    {BlendFactor::SourceAlpha, D3DBLEND_SRCALPHA},
    {BlendFactor::OneMinusSourceAlpha, D3DBLEND_INVSRCALPHA},
    {BlendFactor::DestinationColour, D3DBLEND_DESTCOLOR},
    {BlendFactor::SecondSourceColour, D3DBLEND_SRCCOLOR2},
};
static_assert(FollowsBlendFactors(D3D9_BLEND_FACTORS),
              "one Direct3D 9 factor per BlendFactor, in enum order");

// A blend state as the four render states it takes.
struct D3D9BlendState {
    BOOL alphaTest;
    BOOL alphaBlend;
    D3DBLEND sourceBlend;
    D3DBLEND destinationBlend;
};

constexpr D3D9BlendState D3D9BlendStateOf(const BlendDescription& state) {
    return {state.alphaTest ? TRUE : FALSE, state.blend ? TRUE : FALSE,
            BlendFactorIn(D3D9_BLEND_FACTORS, state.source),
            BlendFactorIn(D3D9_BLEND_FACTORS, state.destination)};
}

// The alpha-test cut shared by every mode that enables the test: 128/255 passes, 127/255 does not.
constexpr DWORD D3D9_MASK_ALPHA_REFERENCE = 0x80;

struct D3D9Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
constexpr DWORD D3D9_VERTEX_FORMAT = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Direct3D 9 samples pixel centres at integer coordinates, the rest of the layer at half-integers;
// shifting pre-transformed vertices by half a pixel here (and nowhere else) makes both agree.
constexpr float D3D9_PIXEL_OFFSET = -0.5f;

// Direct3D 9 otherwise switches the x87 FPU to single precision for the whole process on device
// creation; preserving it keeps every other computation of this build the same as the OpenGL
// build's. On x64 the arithmetic runs on SSE and the flag costs nothing measurable.
constexpr DWORD D3D9_CREATE_FLAGS = D3DCREATE_FPU_PRESERVE;

int NextPowerOfTwo(int value) {
    int power = 1;
    while (power < value) power *= 2;
    return power;
}

int ClampToInt(DWORD value) {
    return value > static_cast<DWORD>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                       : static_cast<int>(value);
}

// 0 for a limit of 0 (no texture fits).
int LargestPowerOfTwoWithin(DWORD limit) {
    const int within = ClampToInt(limit);
    int power = 1;
    while (power <= within / 2) power *= 2;
    return power <= within ? power : 0;
}

struct D3D9Texture {
    ComPtr<IDirect3DTexture9> texture;
    // The image's share of a padded texture, 1 when the texture is exactly the image's size.
    float uScale;
    float vScale;
};

// How long a lost device is waited for: polled every LOST_POLL_MS, LOST_POLLS times (10 s).
constexpr DWORD LOST_POLL_MS = 50;
constexpr int LOST_POLLS = 200;
// Present's success code for a window nothing of which is visible (S_PRESENT_OCCLUDED, d3d9.h).
constexpr HRESULT PRESENT_OCCLUDED = S_PRESENT_OCCLUDED;

class D3D9Driver final : public RenderDriver, public NativeDeviceSource {
public:
    D3D9Driver(Window& window, DriverTestHooks hooks);
    ~D3D9Driver() override;
    D3D9Driver(const D3D9Driver&) = delete;
    D3D9Driver& operator=(const D3D9Driver&) = delete;

    int CreateTexture(const RgbaImage& image) override;
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;
    RendererInfo Describe() const override;
    bool LastPresentShown() const override { return lastShown_; }
    bool StartFrameTiming() override {
        if (!frameTimer_) frameTimer_ = StartFrameTimer(CreateD3D9TimestampSlots(*device_));
        return frameTimer_ != nullptr;
    }
    void CollectFrameTimes(std::vector<DeviceFrameTime>& into) override {
        if (frameTimer_) frameTimer_->Collect(into);
    }

    NativeDevice Native(int /*texture*/, int /*blendState*/) override { return {.device = device_.Get()}; }
    void ResetDeviceState() override {
        ApplyFixedStates();
        filter_.ForgetDeviceState();
    }

private:
    HRESULT Filtered(DriverCall call, HRESULT result) const {
        return hooks_.resultFilter ? static_cast<HRESULT>(hooks_.resultFilter(call, result)) : result;
    }
    void ChooseAdapter();
    // The swap chain's presentation interval in words (RendererInfo::presentation).
    std::string PresentationIntervalText() const;
    void ApplyFixedStates();
    void ApplyBlendState(const QuadStates& states);
    void WaitUntilReset();
    void EndSceneIfOpen();

    DriverTestHooks hooks_;
    ComPtr<IDirect3D9> d3d_;
    UINT adapter_ = D3DADAPTER_DEFAULT;  // the ordinal the device is made on
    std::uint64_t adapterLuid_ = 0;      // its LUID, where Direct3D 9Ex tells
    ComPtr<IDirect3DDevice9> device_;
    D3DPRESENT_PARAMETERS presentParameters_{};
    bool padTextures_ = false;
    TextureLimit textureLimit_{GraphicsDriver::Direct3D9, 0, 0};
    std::vector<D3D9Texture> textures_;

    bool inScene_ = false;
    bool lastShown_ = true;
    // What the device holds (no dual-source state: fixed-function blending has one output).
    DrawStateFilter filter_{false};
    // Null until a traced run asks for device times; its queries go before the device.
    std::unique_ptr<FrameTimer> frameTimer_;
};

// The adapter DXGI prefers (HighPerformanceAdapterLuid: the discrete GPU of a hybrid laptop), so
// that this program measures the GPU the others do; Direct3D 9 alone would take the default adapter,
// the one of the primary display. Its ordinal comes from IDirect3D9Ex::GetAdapterLUID (Windows Vista
// and later), from an object of its own: the device stays a plain Direct3D 9 one, whose managed
// textures Direct3D 9Ex does not have. The default adapter where either cannot say.
void D3D9Driver::ChooseAdapter() {
    // Looked up in the d3d9.dll the program imports: Direct3DCreate9Ex is not in every d3d9.dll.
    const HMODULE module = GetModuleHandleW(L"d3d9.dll");
    using CreateEx = HRESULT(WINAPI*)(UINT, IDirect3D9Ex**);
    const auto createEx = module == nullptr ? nullptr
                                            : reinterpret_cast<CreateEx>(reinterpret_cast<void*>(
                                                  GetProcAddress(module, "Direct3DCreate9Ex")));
    if (createEx == nullptr) return;
    IDirect3D9Ex* ex = nullptr;
    if (FAILED(createEx(D3D_SDK_VERSION, &ex))) return;
    const ComPtr<IDirect3D9Ex> owned(ex);
    const UINT count = d3d_->GetAdapterCount();
    if (owned->GetAdapterCount() != count) return;
    const std::optional<std::uint64_t> wanted = HighPerformanceAdapterLuid();
    const auto luidOf = [&](UINT ordinal, std::uint64_t& luid) {
        LUID value{};
        if (FAILED(owned->GetAdapterLUID(ordinal, &value))) return false;
        luid = PackedAdapterLuid(value.LowPart, value.HighPart);
        return true;
    };
    if (wanted) {
        for (UINT ordinal = 0; ordinal < count; ++ordinal) {
            std::uint64_t luid = 0;
            if (luidOf(ordinal, luid) && luid == *wanted) {
                adapter_ = ordinal;
                adapterLuid_ = luid;
                return;
            }
        }
    }
    luidOf(adapter_, adapterLuid_);
}

D3D9Driver::D3D9Driver(Window& window, DriverTestHooks hooks) : hooks_(std::move(hooks)) {
    const auto hwnd = static_cast<HWND>(window.NativeHandle());
    RECT client{};
    if (hwnd == nullptr || !GetClientRect(hwnd, &client) || client.right <= 0 || client.bottom <= 0)
        throw PlatformError("cannot set up Direct3D 9: the window has no client area");

    d3d_.Reset(Direct3DCreate9(D3D_SDK_VERSION));
    if (!d3d_) throw PlatformError("cannot set up Direct3D 9: Direct3DCreate9 failed");
    ChooseAdapter();

    D3DDISPLAYMODE mode{};
    HRESULT result = d3d_->GetAdapterDisplayMode(adapter_, &mode);
    if (FAILED(result))
        throw PlatformError("cannot set up Direct3D 9: " + FailedCallText("GetAdapterDisplayMode", result));
    // X8R8G8B8 is what ReadBackBuffer and the blend rules expect; a desktop that cannot take it
    // (a 16-bit mode) gets its own format.
    D3DFORMAT backBufferFormat = D3DFMT_X8R8G8B8;
    if (FAILED(d3d_->CheckDeviceType(adapter_, D3DDEVTYPE_HAL, mode.Format, backBufferFormat, TRUE)))
        backBufferFormat = mode.Format;

    presentParameters_.BackBufferWidth = static_cast<UINT>(client.right);
    presentParameters_.BackBufferHeight = static_cast<UINT>(client.bottom);
    presentParameters_.BackBufferFormat = backBufferFormat;
    presentParameters_.BackBufferCount = 1;
    presentParameters_.MultiSampleType = D3DMULTISAMPLE_NONE;
    presentParameters_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParameters_.hDeviceWindow = hwnd;
    presentParameters_.Windowed = TRUE;
    presentParameters_.EnableAutoDepthStencil = FALSE;
    presentParameters_.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    IDirect3DDevice9* device = nullptr;
    result = d3d_->CreateDevice(adapter_, D3DDEVTYPE_HAL, hwnd,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING | D3D9_CREATE_FLAGS, &presentParameters_,
                                &device);
    if (FAILED(result)) {
        // Pre-transformed vertices skip vertex processing anyway; software processing loses nothing.
        result = d3d_->CreateDevice(adapter_, D3DDEVTYPE_HAL, hwnd,
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3D9_CREATE_FLAGS,
                                    &presentParameters_, &device);
    }
    if (FAILED(result))
        throw PlatformError("cannot set up Direct3D 9: " + FailedCallText("CreateDevice", result));
    device_.Reset(device);

    D3DCAPS9 caps{};
    result = device_->GetDeviceCaps(&caps);
    if (FAILED(result))
        throw PlatformError("cannot set up Direct3D 9: " + FailedCallText("GetDeviceCaps", result));
    // Clamp addressing without mipmaps is all the conditional support asks for.
    const bool powerOfTwoOnly = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0 &&
                                (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) == 0;
    padTextures_ = hooks_.forcePowerOfTwoTextures || powerOfTwoOnly;
    // A padded texture must fit as well: a device that pads takes the largest power of two within
    // its limit.
    const auto side = [this](DWORD max) {
        return padTextures_ ? LargestPowerOfTwoWithin(max) : ClampToInt(max);
    };
    textureLimit_ =
        TextureLimit{GraphicsDriver::Direct3D9, side(caps.MaxTextureWidth), side(caps.MaxTextureHeight)};

    ApplyFixedStates();
}

D3D9Driver::~D3D9Driver() {
    EndSceneIfOpen();
    // Queries and textures before the device, the device before Direct3D.
    frameTimer_.reset();
    textures_.clear();
    device_.Reset();
    d3d_.Reset();
}

// The states no blend mode changes; applied at creation and again after every Reset, which puts
// all render states back to their defaults.
void D3D9Driver::ApplyFixedStates() {
    IDirect3DDevice9& device = *device_;
    device.SetFVF(D3D9_VERTEX_FORMAT);
    device.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device.SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetRenderState(D3DRS_FOGENABLE, FALSE);
    device.SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device.SetRenderState(D3DRS_DITHERENABLE, FALSE);
    device.SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device.SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    device.SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    device.SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                      D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
    device.SetRenderState(D3DRS_ALPHAREF, D3D9_MASK_ALPHA_REFERENCE);
    device.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);

    // Colour = texel x diffuse (the SetColor colour); alpha = texel alpha alone.
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

    device.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device.SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

int D3D9Driver::CreateTexture(const RgbaImage& image) {
    // Checked before padding, so that the padded sides fit the device and cannot overflow.
    CheckTextureImage(image, textureLimit_);
    const int textureWidth = padTextures_ ? NextPowerOfTwo(image.width) : image.width;
    const int textureHeight = padTextures_ ? NextPowerOfTwo(image.height) : image.height;

    // Managed textures are restored by Direct3D itself after a Reset.
    IDirect3DTexture9* created = nullptr;
    HRESULT result = device_->CreateTexture(static_cast<UINT>(textureWidth), static_cast<UINT>(textureHeight),
                                            1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &created, nullptr);
    if (FAILED(result)) throw TextureError(image, FailedCallText("CreateTexture", result));
    ComPtr<IDirect3DTexture9> texture(created);

    D3DLOCKED_RECT locked{};
    result = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) throw TextureError(image, FailedCallText("LockRect", result));
    // A8R8G8B8 is B, G, R, A in memory. Padding stays transparent black; clamp addressing and
    // coordinates inside the image never reach it.
    for (int y = 0; y < textureHeight; ++y) {
        auto* row = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
        std::memset(row, 0, static_cast<std::size_t>(textureWidth) * 4);
        if (y >= image.height) continue;
        const std::uint8_t* source = &image.pixels[static_cast<std::size_t>(y) * image.width * 4];
        for (int x = 0; x < image.width; ++x) {
            row[x * 4 + 0] = source[x * 4 + 2];
            row[x * 4 + 1] = source[x * 4 + 1];
            row[x * 4 + 2] = source[x * 4 + 0];
            row[x * 4 + 3] = source[x * 4 + 3];
        }
    }
    texture->UnlockRect(0);

    textures_.push_back({std::move(texture),
                         static_cast<float>(image.width) / static_cast<float>(textureWidth),
                         static_cast<float>(image.height) / static_cast<float>(textureHeight)});
    return static_cast<int>(textures_.size()) - 1;
}

void D3D9Driver::Clear() {
    if (frameTimer_) frameTimer_->FrameBegun();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    filter_.NewFrame();
}

void D3D9Driver::EndSceneIfOpen() {
    if (inScene_) {
        device_->EndScene();
        inScene_ = false;
    }
}

void D3D9Driver::Present() {
    if (frameTimer_) frameTimer_->FrameEnded();
    EndSceneIfOpen();
    const HRESULT result = Filtered(DriverCall::Present, device_->Present(nullptr, nullptr, nullptr, nullptr));
    // Lost, the frame was dropped; occluded (an answer of Direct3D 9Ex devices), nothing of it was seen.
    lastShown_ = result != D3DERR_DEVICELOST && result != PRESENT_OCCLUDED;
    if (result == D3DERR_DEVICELOST) {
        WaitUntilReset();
        return;
    }
    // Present answers D3D_OK, DEVICELOST or a failure the device does not come back from
    // (D3DERR_INVALIDCALL, D3DERR_DRIVERINTERNALERROR, ...): that one ends the run.
    if (FAILED(result)) throw PlatformError(FailedCallText("IDirect3DDevice9::Present", result));
}

// Microsoft's contract for a lost device (IDirect3DDevice9::TestCooperativeLevel): pause and poll it
// until it answers DEVICENOTRESET, then Reset; a Reset that fails leaves the device lost, to be polled
// again. Frames drawn meanwhile would show nothing while being timed, so the frame loop waits here,
// for LOST_POLLS polls at most, and then ends the run.
void D3D9Driver::WaitUntilReset() {
    std::string stillLost = "IDirect3DDevice9::TestCooperativeLevel answers D3DERR_DEVICELOST";
    for (int poll = 0; poll < LOST_POLLS; ++poll) {
        if (poll > 0) Sleep(LOST_POLL_MS);
        const HRESULT status = Filtered(DriverCall::TestCooperativeLevel, device_->TestCooperativeLevel());
        if (status == D3DERR_DEVICELOST) continue;
        if (status == D3DERR_DEVICENOTRESET) {
            const HRESULT reset = Filtered(DriverCall::Reset, device_->Reset(&presentParameters_));
            if (FAILED(reset)) {
                stillLost = FailedCallText("IDirect3DDevice9::Reset", reset);
                continue;
            }
            // Reset restored every render state to its default: the cache describes a device that is gone.
            ResetDeviceState();
            return;
        }
        if (FAILED(status))
            throw PlatformError(FailedCallText("IDirect3DDevice9::TestCooperativeLevel", status));
        return;  // operational again without a Reset
    }
    throw PlatformError("the Direct3D 9 device stayed lost for " +
                        std::to_string(LOST_POLLS * LOST_POLL_MS / 1000) + " s: " + stillLost);
}

void D3D9Driver::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    if (!inScene_) {
        device_->BeginScene();
        inScene_ = true;
    }
    const D3D9Texture& entry = textures_[static_cast<std::size_t>(texture)];
    const QuadStates states = filter_.Next(texture, blend);
    if (states.bindTexture) device_->SetTexture(0, entry.texture.Get());
    if (states.setBlendState) ApplyBlendState(states);

    const D3DCOLOR diffuse = D3DCOLOR_ARGB(255, colour.r, colour.g, colour.b);
    D3D9Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const QuadVertex& corner = quad.corner[i];
        vertices[i] = {corner.x + D3D9_PIXEL_OFFSET, corner.y + D3D9_PIXEL_OFFSET, 0.0f, 1.0f, diffuse,
                       corner.u * entry.uScale,      corner.v * entry.vScale};
    }
    // Corners go round the quad (top-left, top-right, bottom-right, bottom-left): a fan of two triangles.
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(D3D9Vertex));
}

// Modes share values (add and multiply both blend and neither tests alpha): only the render states
// whose values change are sent.
void D3D9Driver::ApplyBlendState(const QuadStates& states) {
    const D3D9BlendState state = D3D9BlendStateOf(BLEND_STATES[states.blendState]);
    // When the device's values are not known, everything goes.
    const bool all = states.heldBlendState == UNKNOWN_DRAW_STATE;
    const D3D9BlendState held = all ? state : D3D9BlendStateOf(BLEND_STATES[states.heldBlendState]);
    if (all || state.alphaTest != held.alphaTest)
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, state.alphaTest);
    if (all || state.alphaBlend != held.alphaBlend)
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, state.alphaBlend);
    if (all || state.sourceBlend != held.sourceBlend)
        device_->SetRenderState(D3DRS_SRCBLEND, state.sourceBlend);
    if (all || state.destinationBlend != held.destinationBlend)
        device_->SetRenderState(D3DRS_DESTBLEND, state.destinationBlend);
}

RgbaImage D3D9Driver::ReadBackBuffer() {
    // GetRenderTargetData copies what has been drawn so far; the scene reopens at the next draw.
    EndSceneIfOpen();
    IDirect3DSurface9* surface = nullptr;
    HRESULT result = device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
    if (FAILED(result))
        throw PlatformError("cannot read the back buffer: " + FailedCallText("GetBackBuffer", result));
    const ComPtr<IDirect3DSurface9> backBuffer(surface);
    D3DSURFACE_DESC description{};
    backBuffer->GetDesc(&description);
    if (description.Format != D3DFMT_X8R8G8B8 && description.Format != D3DFMT_A8R8G8B8)
        throw PlatformError("cannot read the back buffer: format " + std::to_string(description.Format) +
                            " is not 32-bit RGB");

    result = device_->CreateOffscreenPlainSurface(description.Width, description.Height, description.Format,
                                                  D3DPOOL_SYSTEMMEM, &surface, nullptr);
    if (FAILED(result))
        throw PlatformError("cannot read the back buffer: " +
                            FailedCallText("CreateOffscreenPlainSurface", result));
    const ComPtr<IDirect3DSurface9> copy(surface);
    result = device_->GetRenderTargetData(backBuffer.Get(), copy.Get());
    if (FAILED(result))
        throw PlatformError("cannot read the back buffer: " + FailedCallText("GetRenderTargetData", result));

    D3DLOCKED_RECT locked{};
    result = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(result))
        throw PlatformError("cannot read the back buffer: " + FailedCallText("LockRect", result));
    // X8R8G8B8 is B, G, R, X in memory.
    RgbaImage image = ImageFromBackBuffer(locked.pBits, static_cast<int>(description.Width),
                                          static_cast<int>(description.Height), locked.Pitch,
                                          PixelBytes::Bgra, RowOrder::TopDown);
    copy->UnlockRect();
    return image;
}

std::string D3D9Driver::PresentationIntervalText() const {
    // The interval the swap chain holds, read back: the one asked for, or what a driver's settings made of
    // it.
    ComPtr<IDirect3DSwapChain9> chain;
    D3DPRESENT_PARAMETERS held{};
    if (FAILED(device_->GetSwapChain(0, chain.Put())) || FAILED(chain->GetPresentParameters(&held)))
        return "presentation interval not readable";
    switch (held.PresentationInterval) {
        case D3DPRESENT_INTERVAL_IMMEDIATE:
            return "immediate (no wait for the retrace)";
        case D3DPRESENT_INTERVAL_DEFAULT:
        case D3DPRESENT_INTERVAL_ONE:
            return "interval one (waits for each retrace)";
        case D3DPRESENT_INTERVAL_TWO:
            return "interval two (waits for every second retrace)";
        case D3DPRESENT_INTERVAL_THREE:
            return "interval three (waits for every third retrace)";
        case D3DPRESENT_INTERVAL_FOUR:
            return "interval four (waits for every fourth retrace)";
        default:
            return "presentation interval " + std::to_string(held.PresentationInterval);
    }
}

RendererInfo D3D9Driver::Describe() const {
    // The adapter the device was made on.
    D3DADAPTER_IDENTIFIER9 identifier{};
    const HRESULT result = d3d_->GetAdapterIdentifier(adapter_, 0, &identifier);
    if (FAILED(result))
        throw PlatformError("cannot describe the Direct3D 9 adapter: " +
                            FailedCallText("GetAdapterIdentifier", result));
    RendererInfo info;
    info.api = GraphicsDriverName(GraphicsDriver::Direct3D9);
    info.presentation = PresentationIntervalText();
    info.renderer = Utf8FromCodePage(identifier.Description, CP_ACP);
    info.driver = Utf8FromCodePage(identifier.Driver, CP_ACP);
    // Product, version, sub-version and build, 16 bits each from the high word down.
    const auto high = static_cast<std::uint32_t>(identifier.DriverVersion.HighPart);
    const auto low = static_cast<std::uint32_t>(identifier.DriverVersion.LowPart);
    info.version = std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFFu) + "." +
                   std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFFu);
    info.vendorId = identifier.VendorId;
    info.deviceId = identifier.DeviceId;
    info.adapterLuid = adapterLuid_;
    return info;
}

}  // namespace

std::unique_ptr<RenderDriver> CreateDirect3D9Driver(Window& window, DriverTestHooks hooks) {
    return std::make_unique<D3D9Driver>(window, std::move(hooks));
}
