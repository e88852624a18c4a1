// The batched Direct3D 9 reference: quads recorded per frame, drawn as one triangle list per batch.
#include "perf/batched_d3d9_reference.h"

#include "platform/windows/windows_include.h"
#include <d3d9.h>

#include <algorithm>
#include <string>

#include "platform/d3d9/d3d9_driver.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/windows/hresult_text.h"

namespace {

static_assert(sizeof(D3DCOLOR) == sizeof(std::uint32_t), "vertex colours are 32-bit");

constexpr DWORD kReferenceVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Pixel centres at integer coordinates in Direct3D 9, at half-integers in the quads handed over.
constexpr float kReferencePixelOffset = -0.5f;

std::string Failed(const char* call, HRESULT result) {
    return "the batched reference: " + FailedCallText(call, result);
}

}  // namespace

BatchedD3D9Reference::BatchedD3D9Reference(RenderDriver& driver, D3D9ReferenceMixed mixed,
                                           std::size_t expectedQuads)
    : driver_(driver), device_(static_cast<IDirect3DDevice9*>(Direct3D9DriverDevice(driver))), mixed_(mixed) {
    D3DCAPS9 caps{};
    const HRESULT result = device_->GetDeviceCaps(&caps);
    if (FAILED(result)) throw PlatformError(Failed("GetDeviceCaps", result));
    maxQuadsPerCall_ = std::max<std::size_t>(1, caps.MaxPrimitiveCount / 2);
    // Sized once for the largest frame, so recording never allocates while frames are timed.
    quads_.reserve(expectedQuads);
    vertices_.reserve(expectedQuads * 6);
}

BatchedD3D9Reference::~BatchedD3D9Reference() = default;

int BatchedD3D9Reference::CreateTexture(const RgbaImage& image) {
    IDirect3DTexture9* created = nullptr;
    HRESULT result = device_->CreateTexture(static_cast<UINT>(image.width), static_cast<UINT>(image.height),
                                            1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &created, nullptr);
    if (FAILED(result)) throw PlatformError(Failed("CreateTexture", result));
    ComPtr<IDirect3DTexture9> texture(created);
    D3DLOCKED_RECT locked{};
    result = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) throw PlatformError(Failed("LockRect", result));
    for (int y = 0; y < image.height; ++y) {
        auto* row = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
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

void BatchedD3D9Reference::Clear() {
    quads_.clear();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
}

void BatchedD3D9Reference::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    quads_.push_back(Recorded{quad, colour, texture, blend});
}

void BatchedD3D9Reference::Present() {
    DrawBatch();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
}

RgbaImage BatchedD3D9Reference::ReadBackBuffer() {
    DrawBatch();
    return driver_.ReadBackBuffer();
}

// The blend rules in fixed-function state: mask is an alpha test at 128 without blending, add is
// dst + src x srcAlpha, multiply dst x src.
void BatchedD3D9Reference::SetBlend(int blend) const {
    const bool mask = blend == BLEND_MASK;
    const bool multiply = blend == BLEND_MULTIPLY;
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, mask);
    device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, !mask);
    device_->SetRenderState(D3DRS_SRCBLEND, multiply ? D3DBLEND_DESTCOLOR : D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, multiply ? D3DBLEND_ZERO : D3DBLEND_ONE);
}

void BatchedD3D9Reference::DrawBatch() {
    lastDrawCalls_ = 0;
    if (quads_.empty()) return;

    // Two triangles per quad, the driver's fan (0 1 2), (0 2 3), each started at the corner where the
    // fan's triangles start once Wine hands them to Mesa, (1 2 0), (2 3 0): the same edge equations,
    // so pixels on an edge land alike and --check finds no difference there.
    vertices_.clear();
    for (const Recorded& r : quads_) {
        const D3DCOLOR diffuse = D3DCOLOR_ARGB(255, r.colour.r, r.colour.g, r.colour.b);
        for (int corner : {1, 2, 0, 2, 3, 0}) {
            const QuadVertex& v = r.quad.corner[corner];
            vertices_.push_back(
                {v.x + kReferencePixelOffset, v.y + kReferencePixelOffset, 0.0f, 1.0f, diffuse, v.u, v.v});
        }
    }

    device_->BeginScene();
    device_->SetFVF(kReferenceVertexFormat);
    // One call per run of quads sharing texture and mode; the workload uses one texture, so a frame of
    // one mode is one call, and OneCall merges the runs of a mixed frame as well.
    std::size_t start = 0;
    while (start < quads_.size()) {
        const Recorded& first = quads_[start];
        std::size_t end = start + 1;
        while (end < quads_.size() && quads_[end].texture == first.texture &&
               (quads_[end].blend == first.blend || mixed_ == D3D9ReferenceMixed::OneCall) &&
               end - start < maxQuadsPerCall_)
            ++end;
        device_->SetTexture(0, textures_[static_cast<std::size_t>(first.texture)].Get());
        SetBlend(first.blend);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>((end - start) * 2),
                                 &vertices_[start * 6], sizeof(Vertex));
        ++lastDrawCalls_;
        start = end;
    }
    device_->EndScene();
    quads_.clear();
}
