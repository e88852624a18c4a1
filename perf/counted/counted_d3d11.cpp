// The Direct3D 11 driver over a device that counts its calls and does nothing else, given to the driver
// in place of one of d3d11.dll's (D3D11DriverOptions). Every object here is one Counted of
// counted_com.h: its interface's stub table with the calls the driver makes served by name. The
// device answers as Wine's does on llvmpipe (feature level 11_1, a hardware adapter, no tearing asked
// for), so the driver takes the paths it takes under Wine; the shaders are still compiled by
// d3dcompiler_47.dll, once, when the driver starts.
#define CINTERFACE
#include "platform/windows/windows_include.h"
#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "perf/counted/counted_com.h"
#include "perf/counted/counted_driver.h"
#include "platform/d3d11/d3d11_driver.h"

namespace {

using namespace counted_com;

// One counter for each call of a quad, so that they do not all wait on one memory location.
enum D3D11Entry {
    kMap,
    kUnmap,
    kDrawIndexed,
    kSetShaderResources,
    kSetBlendState,
    kSetPixelShader,
    kOther,  // set-up, frame and DXGI calls
    // Not a call but the size of d3d11Calls, so a new entry goes above it.
    kD3D11EntryCount
};
// Not reset between drivers: CountedComDriver reads TotalCalls when it starts and reports the
// difference. The increments are plain, so the counts need calls from one thread at a time.
std::int64_t d3d11Calls[kD3D11EntryCount] = {};

// Adds the shared reference and DXGI counts to this file's own. Unserved calls are left out, since
// the driver reports them separately. A quad that makes one Map, one Unmap and one DrawIndexed
// raises the total by 3.
std::int64_t TotalCalls() {
    std::int64_t total = referenceCalls + dxgiCalls;
    for (const std::int64_t calls : d3d11Calls) total += calls;
    return total;
}

// A served call that only counts, whatever the slot's parameters (every x64 call has one convention).
template <D3D11Entry entry>
constexpr auto kCounts = [](auto...) { ++d3d11Calls[entry]; };
// For slots that return an HRESULT, where kCounts fits those that return void. The lambda converts
// to the slot's pointer type, which supplies the parameter types, and a mismatched return type
// does not compile.
template <D3D11Entry entry>
constexpr auto kSucceeds = [](auto...) -> HRESULT {
    ++d3d11Calls[entry];
    return S_OK;
};

// The interface is deduced from `out`, and the new object's single reference belongs to the
// caller. A null `out` makes no object but still counts and succeeds.
template <typename Interface>
HRESULT Create(Interface** out) {
    ++d3d11Calls[kOther];
    if (out != nullptr) *out = NewPlain<Interface>();
    return S_OK;
}

// Hands out the buffer's own bytes whatever the map type, so every Map of a buffer gives the same
// address and a discard keeps the old contents.
HRESULT STDMETHODCALLTYPE Map(ID3D11DeviceContext*, ID3D11Resource* resource, UINT subresource, D3D11_MAP,
                              UINT, D3D11_MAPPED_SUBRESOURCE* mapped) {
    ++d3d11Calls[kMap];
    Counted& object = Of(resource);
    // Only CreateBuffer gives an object bytes, and only for CPU access, so textures and other
    // buffers are refused here. The call has been counted by then.
    if (subresource != 0 || object.bytes.empty()) return E_INVALIDARG;
    *mapped = D3D11_MAPPED_SUBRESOURCE{object.bytes.data(), object.rowPitch, 0};
    return S_OK;
}

// The table is built once and shared by every context. Slots not named below stay Unserved: a call
// through one adds to unservedCalls and not to the total.
ID3D11DeviceContext* NewContext() {
    static const ID3D11DeviceContextVtbl table = [] {
        ID3D11DeviceContextVtbl t = StubTable<ID3D11DeviceContext>();
        t.IASetInputLayout = kCounts<kOther>;
        t.IASetPrimitiveTopology = kCounts<kOther>;
        t.IASetVertexBuffers = kCounts<kOther>;
        t.IASetIndexBuffer = kCounts<kOther>;
        t.VSSetShader = kCounts<kOther>;
        t.VSSetConstantBuffers = kCounts<kOther>;
        t.VSSetShaderResources = kCounts<kOther>;
        t.PSSetSamplers = kCounts<kOther>;
        t.RSSetState = kCounts<kOther>;
        t.RSSetViewports = kCounts<kOther>;
        t.OMSetDepthStencilState = kCounts<kOther>;
        t.OMSetRenderTargets = kCounts<kOther>;
        t.ClearRenderTargetView = kCounts<kOther>;
        t.ClearState = kCounts<kOther>;
        t.Flush = kCounts<kOther>;
        t.PSSetShaderResources = kCounts<kSetShaderResources>;
        t.OMSetBlendState = kCounts<kSetBlendState>;
        t.PSSetShader = kCounts<kSetPixelShader>;
        t.Map = Map;
        t.Unmap = kCounts<kUnmap>;
        t.DrawIndexed = kCounts<kDrawIndexed>;
        return t;
    }();
    return As<ID3D11DeviceContext>(new Counted(&table));
}

// Passed as a template argument down to the DXGI factory, whose CreateSwapChainForHwnd hands out
// the result with its one reference. Present returns at once, so no frame waits for a display.
IDXGISwapChain1* NewSwapChain() {
    static const IDXGISwapChain1Vtbl table = [] {
        IDXGISwapChain1Vtbl t = StubTable<IDXGISwapChain1>();
        t.Present = kSucceeds<kOther>;
        t.GetBuffer = [](IDXGISwapChain1*, UINT buffer, REFIID riid, void** out) -> HRESULT {
            ++d3d11Calls[kOther];
            // Each successful call makes a new texture, not another reference to one back buffer.
            if (buffer != 0 || riid != IID_ID3D11Texture2D) return E_INVALIDARG;
            *out = NewPlain<ID3D11Texture2D>();
            return S_OK;
        };
        return t;
    }();
    return As<IDXGISwapChain1>(new Counted(&table));
}

// Holds the adapter, which holds the factory; each link owns one reference to the next, so the
// last Release of one passes along the chain.
Counted* NewDxgiDevice() {
    static const IDXGIDevice1Vtbl table = [] {
        IDXGIDevice1Vtbl t = StubTable<IDXGIDevice1>();
        t.GetAdapter = [](IDXGIDevice1* self, IDXGIAdapter** out) -> HRESULT {
            ++d3d11Calls[kOther];
            // Give takes a reference for the caller through AddRef, so one GetAdapter adds 2 to
            // the total: one here and one in referenceCalls.
            return Give(Of(self).next, reinterpret_cast<void**>(out));
        };
        t.SetMaximumFrameLatency = kSucceeds<kOther>;
        return t;
    }();
    return new Counted(&table, NewDxgiAdapter<NewSwapChain>());
}

ID3D11Device* NewDevice() {
    static const ID3D11DeviceVtbl table = [] {
        ID3D11DeviceVtbl t = StubTable<ID3D11Device>();
        t.QueryInterface = [](ID3D11Device* self, REFIID riid, void** out) -> HRESULT {
            ++d3d11Calls[kOther];
            *out = nullptr;
            // One object answers both ids because IDXGIDevice1's table begins with IDXGIDevice's
            // slots.
            if (riid == IID_IDXGIDevice || riid == IID_IDXGIDevice1) return Give(Of(self).next, out);
            return E_NOINTERFACE;
        };
        t.GetFeatureLevel = [](ID3D11Device*) {
            ++d3d11Calls[kOther];
            return D3D_FEATURE_LEVEL_11_1;
        };
        // S_OK here means that the device has not been removed.
        t.GetDeviceRemovedReason = kSucceeds<kOther>;
        t.CreateBuffer = [](ID3D11Device*, const D3D11_BUFFER_DESC* description,
                            const D3D11_SUBRESOURCE_DATA*, ID3D11Buffer** out) -> HRESULT {
            ++d3d11Calls[kOther];
            auto* buffer = new Counted();
            // Sized once and never again, so mapped pointers hold for the buffer's life: a
            // ByteWidth of 64 with CPU access gives 64 zeroed bytes, without it none. Initial data
            // is ignored.
            if (description->CPUAccessFlags != 0) buffer->bytes.resize(description->ByteWidth);
            *out = NewPlain<ID3D11Buffer>(buffer);
            return S_OK;
        };
        t.CreateTexture2D = [](ID3D11Device*, const D3D11_TEXTURE2D_DESC*, const D3D11_SUBRESOURCE_DATA*,
                               ID3D11Texture2D** out) { return Create(out); };
        t.CreateShaderResourceView = [](ID3D11Device*, ID3D11Resource*,
                                        const D3D11_SHADER_RESOURCE_VIEW_DESC*,
                                        ID3D11ShaderResourceView** out) { return Create(out); };
        t.CreateRenderTargetView = [](ID3D11Device*, ID3D11Resource*, const D3D11_RENDER_TARGET_VIEW_DESC*,
                                      ID3D11RenderTargetView** out) { return Create(out); };
        t.CreateVertexShader = [](ID3D11Device*, const void*, SIZE_T, ID3D11ClassLinkage*,
                                  ID3D11VertexShader** out) { return Create(out); };
        t.CreatePixelShader = [](ID3D11Device*, const void*, SIZE_T, ID3D11ClassLinkage*,
                                 ID3D11PixelShader** out) { return Create(out); };
        t.CreateInputLayout = [](ID3D11Device*, const D3D11_INPUT_ELEMENT_DESC*, UINT, const void*, SIZE_T,
                                 ID3D11InputLayout** out) { return Create(out); };
        t.CreateSamplerState = [](ID3D11Device*, const D3D11_SAMPLER_DESC*, ID3D11SamplerState** out) {
            return Create(out);
        };
        t.CreateRasterizerState = [](ID3D11Device*, const D3D11_RASTERIZER_DESC*,
                                     ID3D11RasterizerState** out) { return Create(out); };
        t.CreateBlendState = [](ID3D11Device*, const D3D11_BLEND_DESC*, ID3D11BlendState** out) {
            return Create(out);
        };
        return t;
    }();
    // The device takes over the DXGI device's first reference and releases it when it is itself
    // deleted.
    return As<ID3D11Device>(new Counted(&table, NewDxgiDevice()));
}

// Each object starts with one reference, owned by the caller until DropCountedDevice gives it up.
D3D11DriverOptions CountedDevice() {
    D3D11DriverOptions options;
    options.device = NewDevice();
    options.context = NewContext();
    return options;
}

// The driver holds its own references.
void DropCountedDevice(const D3D11DriverOptions& options) {
    // These two calls come after the driver's start count was read, so they add 2 to its ApiCalls.
    // If creating the driver failed, they give up the caller's references all the same.
    Release(static_cast<ID3D11DeviceContext*>(options.context));
    Release(static_cast<ID3D11Device*>(options.device));
}

}  // namespace

// ApiCalls starts before the driver is created, so it includes the set-up calls; the cost of a
// frame is the difference between two readings.
std::unique_ptr<CountedDriver> OpenCountedDirect3D11() {
    return std::make_unique<CountedComDriver<D3D11DriverOptions>>(
        "spritebench counted Direct3D 11", TotalCalls,
        [](Window& window, D3D11DriverOptions options) {
            return CreateDirect3D11Driver(window, std::move(options));
        },
        CountedDevice(), DropCountedDevice);
}
