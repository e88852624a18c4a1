// The Direct3D 11 reference: a frame's quads written into one dynamic vertex buffer and drawn by one
// DrawIndexed per texture run, on the driver's device and context with the driver's drawing state
// (D3D11Pipeline): the frame's mode's blend state and program for a frame of one mode, the dual-source
// state (every mode, by vertex) for a frame of mixed modes.
#include "platform/win32/windows_include.h"
#include <d3d11.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "perf/references/batched_reference.h"
#include "platform/d3d11/d3d11_pipeline.h"
#include "platform/gfx2d/dual_source_weights.h"
#include "platform/gfx2d/mode_vertex.h"
#include "platform/gfx2d/native_device.h"
#include "platform/platform_error.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/hresult_text.h"

namespace {

PlatformError Failed(const char* call, HRESULT result) {
    return PlatformError("the batched reference: " + FailedCallText(call, result));
}

class BatchedD3D11Reference final : public BatchedReference {
public:
    BatchedD3D11Reference(RenderDriver& driver, std::size_t capacity)
        : BatchedReference(driver, capacity),
          device_(*static_cast<ID3D11Device*>(DriverNativeDevice(driver).device)),
          context_(*static_cast<ID3D11DeviceContext*>(DriverNativeDevice(driver).commands)),
          pipeline_(device_, static_cast<int>(ViewportOf(context_).Width),
                    static_cast<int>(ViewportOf(context_).Height)) {
        MakeBuffers(Capacity());
    }

    int CreateTexture(const RgbaImage& image) override {
        textures_.push_back(CreateD3D11Texture(device_, image));
        return static_cast<int>(textures_.size()) - 1;
    }

private:
    // The driver's viewport, the whole back buffer, set when the driver was made.
    static D3D11_VIEWPORT ViewportOf(ID3D11DeviceContext& context) {
        UINT count = 1;
        D3D11_VIEWPORT viewport{};
        context.RSGetViewports(&count, &viewport);
        return viewport;
    }

    void MakeBuffers(std::size_t quads) {
        // 32-bit indices: a frame of the tool's largest ramps has more vertices than 16 bits hold.
        if (quads * 4 > std::numeric_limits<std::uint32_t>::max())
            throw PlatformError("the batched reference cannot hold that many quads");
        D3D11_BUFFER_DESC vertices{};
        vertices.ByteWidth = static_cast<UINT>(quads * 4 * sizeof(ModeVertex));
        vertices.Usage = D3D11_USAGE_DYNAMIC;
        vertices.BindFlags = D3D11_BIND_VERTEX_BUFFER;
        vertices.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        HRESULT result = device_.CreateBuffer(&vertices, nullptr, vertices_.Put());
        if (FAILED(result)) throw Failed("CreateBuffer", result);
        // The driver's two triangles per quad, split along the 0-2 diagonal.
        std::vector<std::uint32_t> indices;
        indices.reserve(quads * 6);
        for (std::size_t quad = 0; quad < quads; ++quad)
            for (std::uint16_t corner : QUAD_TRIANGLE_INDICES)
                indices.push_back(static_cast<std::uint32_t>(quad * 4) + corner);
        D3D11_BUFFER_DESC description{};
        description.ByteWidth = static_cast<UINT>(indices.size() * sizeof(std::uint32_t));
        description.Usage = D3D11_USAGE_IMMUTABLE;
        description.BindFlags = D3D11_BIND_INDEX_BUFFER;
        const D3D11_SUBRESOURCE_DATA data{indices.data(), 0, 0};
        result = device_.CreateBuffer(&description, &data, indices_.Put());
        if (FAILED(result)) throw Failed("CreateBuffer", result);
        quads_ = quads;
    }

    bool BeginBatch(std::span<const RecordedQuad> quads, int blend) override {
        if (quads_ < quads.size()) MakeBuffers(Capacity());
        D3D11_MAPPED_SUBRESOURCE mapped{};
        const HRESULT result = context_.Map(vertices_.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
        if (FAILED(result)) throw Failed("Map", result);
        auto* vertex = static_cast<ModeVertex*>(mapped.pData);
        for (const RecordedQuad& r : quads) {
            const std::uint8_t mode = blend == MIXED_BLEND_MODES ? DualSourceModeCode(r.blend) : 255;
            WriteModeQuad(vertex, r.quad, r.colour, mode);
            vertex += std::size(r.quad.corner);
        }
        context_.Unmap(vertices_.Get(), 0);

        pipeline_.BindFixed(context_);
        const UINT stride = sizeof(ModeVertex);
        const UINT offset = 0;
        ID3D11Buffer* buffer = vertices_.Get();
        context_.IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        context_.IASetIndexBuffer(indices_.Get(), DXGI_FORMAT_R32_UINT, 0);
        const int state = blend == MIXED_BLEND_MODES ? DUAL_SOURCE_BLEND_STATE : ClampBlendMode(blend);
        context_.OMSetBlendState(pipeline_.BlendState(state), nullptr, 0xFFFFFFFFu);
        context_.PSSetShader(pipeline_.PixelShader(state), nullptr, 0);
        // The render target is the driver's, bound at its Clear.
        return true;
    }

    void DrawRun(const ReferenceRun& run, int /*blend*/) override {
        ID3D11ShaderResourceView* view =
            textures_[static_cast<std::size_t>(run.quads.front().texture)].view.Get();
        context_.PSSetShaderResources(0, 1, &view);
        context_.DrawIndexed(static_cast<UINT>(run.quads.size() * 6), static_cast<UINT>(run.first * 6), 0);
    }

    ID3D11Device& device_;
    ID3D11DeviceContext& context_;
    D3D11Pipeline pipeline_;
    std::vector<D3D11Texture> textures_;
    ComPtr<ID3D11Buffer> vertices_;
    ComPtr<ID3D11Buffer> indices_;
    std::size_t quads_ = 0;
};

}  // namespace

std::unique_ptr<BatchedReference> CreateDirect3D11Reference(RenderDriver& driver, std::size_t capacity) {
    return std::make_unique<BatchedD3D11Reference>(driver, capacity);
}
