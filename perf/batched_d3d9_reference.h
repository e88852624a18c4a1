// The Direct3D 9 yardstick of the throughput tool: a RenderDriver that batches, on the Direct3D 9
// driver's own device. DrawQuad only records the quad; at Present (or before a read-back) the frame's
// quads go to the device in ONE DrawPrimitiveUP triangle list, with the blend state of their mode (more only
// past the device's largest primitive count per call).
//
// Fixed-function blending has one colour output and one blend function per draw, and no single
// function gives both "destination + source x alpha" and "destination x source": a frame that mixes
// BLEND_ADD and BLEND_MULTIPLY cannot be drawn right in one call. For such frames the reference either
// draws one call per run of quads of the same mode, the fewest calls that draw the frame right
// (D3D9ReferenceMixed::CallPerModeRun), or the whole frame in one call in its first quad's mode
// (D3D9ReferenceMixed::OneCall): the cost floor of those sprites, with the wrong pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "perf/recorded_quad.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/windows/com_ptr.h"

struct IDirect3DDevice9;
struct IDirect3DTexture9;

enum class D3D9ReferenceMixed { CallPerModeRun, OneCall };

class BatchedD3D9Reference final : public RenderDriver {
public:
    // Draws on the device of driver, a Direct3D 9 driver, which must outlive this object and whose
    // fixed states stand; the reference sets its blend, texture and vertex state at every batch, so the
    // driver must be told to send all of its state again (its ResetDeviceState) before it draws
    // after this. Read-back goes through the driver, which reads the same back buffer.
    BatchedD3D9Reference(RenderDriver& driver, D3D9ReferenceMixed mixed, std::size_t expectedQuads);
    ~BatchedD3D9Reference() override;
    BatchedD3D9Reference(const BatchedD3D9Reference&) = delete;
    BatchedD3D9Reference& operator=(const BatchedD3D9Reference&) = delete;

    int CreateTexture(const RgbaImage& image) override;
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;
    // The adapter of the driver's device, which it draws on.
    RendererInfo Describe() const override { return driver_.Describe(); }
    // Nothing to forget: every batch sets its whole state.
    void ResetDeviceState() override {}

    // Draw calls the last batch took: 1 for a frame of one mode and one texture.
    int LastDrawCalls() const { return lastDrawCalls_; }

private:
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t diffuse;  // D3DCOLOR
        float u, v;
    };
    using Recorded = RecordedQuad;

    void DrawBatch();
    void SetBlend(int blend) const;

    RenderDriver& driver_;
    IDirect3DDevice9* device_;
    D3D9ReferenceMixed mixed_;
    std::vector<ComPtr<IDirect3DTexture9>> textures_;
    std::vector<Recorded> quads_;
    std::vector<Vertex> vertices_;
    std::size_t maxQuadsPerCall_ = 1;
    int lastDrawCalls_ = 0;
};
