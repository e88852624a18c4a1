// The Direct3D 9 reference: a frame's quads as one triangle list per run of quads sharing texture (and
// mode, where mixed frames are drawn right), with the fixed-function state of the run's mode.
#include "platform/win32/windows_include.h"
#include <d3d9.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "perf/references/batched_reference.h"
#include "platform/gfx2d/native_device.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/hresult_text.h"

namespace {

static_assert(sizeof(D3DCOLOR) == sizeof(std::uint32_t), "vertex colours are 32-bit");

constexpr DWORD REFERENCE_VERTEX_FORMAT = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Pixel centres at integer coordinates in Direct3D 9, at half-integers in the quads handed over.
constexpr float REFERENCE_PIXEL_OFFSET = -0.5f;

std::string Failed(const char* call, HRESULT result) {
    return "the batched reference: " + FailedCallText(call, result);
}

IDirect3DDevice9& DeviceOf(RenderDriver& driver) {
    return *static_cast<IDirect3DDevice9*>(DriverNativeDevice(driver).device);
}

class BatchedD3D9Reference final : public BatchedReference {
public:
    BatchedD3D9Reference(RenderDriver& driver, D3D9ReferenceMixed mixed, std::size_t capacity)
        : BatchedReference(driver, capacity, CallLimitsOf(DeviceOf(driver), mixed)),
          device_(DeviceOf(driver)) {
        vertices_.resize(Capacity() * 6);
    }

    int CreateTexture(const RgbaImage& image) override {
        IDirect3DTexture9* created = nullptr;
        HRESULT result =
            device_.CreateTexture(static_cast<UINT>(image.width), static_cast<UINT>(image.height), 1, 0,
                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &created, nullptr);
        if (FAILED(result)) throw PlatformError(Failed("CreateTexture", result));
        ComPtr<IDirect3DTexture9> texture(created);
        D3DLOCKED_RECT locked{};
        result = texture->LockRect(0, &locked, nullptr, 0);
        if (FAILED(result)) throw PlatformError(Failed("LockRect", result));
        for (int y = 0; y < image.height; ++y) {
            auto* row =
                static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
            const std::uint8_t* source = &image.pixels[static_cast<std::size_t>(y) * image.width * 4];
            for (int x = 0; x < image.width; ++x) {  // RGBA in, BGRA in memory
                row[x * 4 + 0] = source[x * 4 + 2];
                row[x * 4 + 1] = source[x * 4 + 1];
                row[x * 4 + 2] = source[x * 4 + 0];
                row[x * 4 + 3] = source[x * 4 + 3];
            }
        }
        texture->UnlockRect(0);
        textures_.push_back(std::move(texture));
        return static_cast<int>(textures_.size()) - 1;
    }

private:
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t diffuse;  // D3DCOLOR
        float u, v;
    };

    static ReferenceCallLimits CallLimitsOf(IDirect3DDevice9& device, D3D9ReferenceMixed mixed) {
        D3DCAPS9 caps{};
        const HRESULT result = device.GetDeviceCaps(&caps);
        if (FAILED(result)) throw PlatformError(Failed("GetDeviceCaps", result));
        return ReferenceCallLimits{.oneModePerCall = mixed == D3D9ReferenceMixed::CallPerModeRun,
                                   .maxQuads = std::max<std::size_t>(1, caps.MaxPrimitiveCount / 2)};
    }

    // Two triangles per quad, the driver's fan (0 1 2), (0 2 3), each started at the corner where the
    // fan's triangles start once Wine hands them to Mesa, (1 2 0), (2 3 0): the same edge equations,
    // so pixels on an edge land alike and --check finds no difference there.
    bool BeginBatch(std::span<const RecordedQuad> quads, int /*blend*/) override {
        if (vertices_.size() < quads.size() * 6) vertices_.resize(Capacity() * 6);
        Vertex* vertex = vertices_.data();
        for (const RecordedQuad& r : quads) {
            const D3DCOLOR diffuse = D3DCOLOR_ARGB(255, r.colour.r, r.colour.g, r.colour.b);
            for (int corner : {1, 2, 0, 2, 3, 0}) {
                const QuadVertex& v = r.quad.corner[corner];
                *vertex++ = {v.x + REFERENCE_PIXEL_OFFSET,
                             v.y + REFERENCE_PIXEL_OFFSET,
                             0.0f,
                             1.0f,
                             diffuse,
                             v.u,
                             v.v};
            }
        }
        device_.BeginScene();
        device_.SetFVF(REFERENCE_VERTEX_FORMAT);
        return true;
    }

    void DrawRun(const ReferenceRun& run, int /*blend*/) override {
        const RecordedQuad& first = run.quads.front();
        device_.SetTexture(0, textures_[static_cast<std::size_t>(first.texture)].Get());
        SetBlend(first.blend);
        device_.DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(run.quads.size() * 2),
                                &vertices_[run.first * 6], sizeof(Vertex));
    }

    void EndBatch(int /*blend*/) override { device_.EndScene(); }

    // The blend rules in fixed-function state: mask is an alpha test at 128 without blending, add is
    // dst + src x srcAlpha, multiply dst x src.
    void SetBlend(int blend) const {
        const bool mask = blend == BLEND_MASK;
        const bool multiply = blend == BLEND_MULTIPLY;
        device_.SetRenderState(D3DRS_ALPHATESTENABLE, mask);
        device_.SetRenderState(D3DRS_ALPHAREF, 0x80);
        device_.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device_.SetRenderState(D3DRS_ALPHABLENDENABLE, !mask);
        device_.SetRenderState(D3DRS_SRCBLEND, multiply ? D3DBLEND_DESTCOLOR : D3DBLEND_SRCALPHA);
        device_.SetRenderState(D3DRS_DESTBLEND, multiply ? D3DBLEND_ZERO : D3DBLEND_ONE);
    }

    IDirect3DDevice9& device_;
    std::vector<ComPtr<IDirect3DTexture9>> textures_;
    std::vector<Vertex> vertices_;
};

}  // namespace

std::unique_ptr<BatchedReference> CreateDirect3D9Reference(RenderDriver& driver, D3D9ReferenceMixed mixed,
                                                           std::size_t capacity) {
    return std::make_unique<BatchedD3D9Reference>(driver, mixed, capacity);
}
