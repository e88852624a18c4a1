// The Direct3D 12 reference: a frame's quads in one DrawIndexedInstanced per texture run, recorded into
// the driver's open frame with the driver's root signature, pipelines and textures, from upload-heap
// vertex and index buffers of its own (one pair per frame in flight).
#include "platform/win32/windows_include.h"
// As the driver includes it: methods that return structures take an explicit return slot.
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include <d3d12.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "perf/references/batched_reference.h"
#include "platform/d3d12/d3d12_buffers.h"
#include "platform/d3d12/d3d12_driver.h"
#include "platform/gfx2d/blend_states.h"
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

// A persistently mapped upload-heap buffer.
ComPtr<ID3D12Resource> UploadBuffer(ID3D12Device& device, UINT64 bytes, void*& mapped) {
    HRESULT result = S_OK;
    ComPtr<ID3D12Resource> buffer = CreateHostBuffer(device, D3D12_HEAP_TYPE_UPLOAD, bytes, result);
    if (FAILED(result)) throw Failed("CreateCommittedResource", result);
    mapped = MapWhole(*buffer.Get(), result, false);
    if (FAILED(result)) throw Failed("Map", result);
    return buffer;
}

// The buffers of one frame in flight, rewritten only once the device is done with that frame.
struct FrameBuffers {
    ComPtr<ID3D12Resource> vertices;
    ComPtr<ID3D12Resource> indices;
    ModeVertex* mapped = nullptr;
    std::size_t quads = 0;

    FrameBuffers() = default;
    FrameBuffers(ID3D12Device& device, std::size_t capacity) : quads(capacity) {
        // 32-bit indices: a frame of the tool's largest ramps has more vertices than 16 bits hold; a
        // buffer view's size is 32-bit too.
        if (quads * 6 * sizeof(std::uint32_t) > std::numeric_limits<UINT>::max() ||
            quads * 4 * sizeof(ModeVertex) > std::numeric_limits<UINT>::max())
            throw PlatformError("the batched reference cannot hold that many quads");
        void* memory = nullptr;
        vertices = UploadBuffer(device, quads * 4 * sizeof(ModeVertex), memory);
        mapped = static_cast<ModeVertex*>(memory);
        indices = UploadBuffer(device, quads * 6 * sizeof(std::uint32_t), memory);
        // The driver's two triangles per quad, split along the 0-2 diagonal.
        auto* index = static_cast<std::uint32_t*>(memory);
        for (std::size_t quad = 0; quad < quads; ++quad)
            for (std::uint16_t corner : QUAD_TRIANGLE_INDICES)
                *index++ = static_cast<std::uint32_t>(quad * 4) + corner;
    }
};

class BatchedD3D12Reference final : public BatchedReference {
public:
    // Textures are the driver's: the reference binds their descriptors from the driver's heap.
    BatchedD3D12Reference(RenderDriver& driver, std::size_t capacity)
        : BatchedReference(driver, capacity),
          device_(*static_cast<ID3D12Device*>(DriverNativeDevice(driver).device)) {
        for (FrameBuffers& buffers : frames_) buffers = FrameBuffers(device_, Capacity());
    }
    // The driver's last frames may still read the buffers: it releases them once they are done.
    ~BatchedD3D12Reference() override {
        for (FrameBuffers& buffers : frames_) RetireBuffers(buffers);
    }

private:
    bool BeginBatch(std::span<const RecordedQuad> quads, int blend) override {
        state_ = blend == MIXED_BLEND_MODES ? DUAL_SOURCE_BLEND_STATE : ClampBlendMode(blend);
        const NativeDevice frame = DriverNativeDevice(Target(), quads.front().texture, state_);
        FrameBuffers& buffers = frames_[static_cast<std::size_t>(frame.frameSlot)];
        if (buffers.quads < quads.size()) {
            RetireBuffers(buffers);
            buffers = FrameBuffers(device_, Capacity());
        }
        ModeVertex* vertex = buffers.mapped;
        for (const RecordedQuad& r : quads) {
            const std::uint8_t mode = blend == MIXED_BLEND_MODES ? DualSourceModeCode(r.blend) : 255;
            WriteModeQuad(vertex, r.quad, r.colour, mode);
            vertex += std::size(r.quad.corner);
        }

        auto& list = *static_cast<ID3D12GraphicsCommandList*>(frame.commands);
        list.SetPipelineState(static_cast<ID3D12PipelineState*>(frame.pipeline));
        const D3D12_VERTEX_BUFFER_VIEW vertices{buffers.vertices->GetGPUVirtualAddress(),
                                                static_cast<UINT>(quads.size() * 4 * sizeof(ModeVertex)),
                                                sizeof(ModeVertex)};
        list.IASetVertexBuffers(0, 1, &vertices);
        const D3D12_INDEX_BUFFER_VIEW indices{buffers.indices->GetGPUVirtualAddress(),
                                              static_cast<UINT>(quads.size() * 6 * sizeof(std::uint32_t)),
                                              DXGI_FORMAT_R32_UINT};
        list.IASetIndexBuffer(&indices);
        // The root signature, descriptor heap, target, viewport and topology are the driver's frame's.
        return true;
    }

    void DrawRun(const ReferenceRun& run, int /*blend*/) override {
        const NativeDevice frame = DriverNativeDevice(Target(), run.quads.front().texture, state_);
        auto& list = *static_cast<ID3D12GraphicsCommandList*>(frame.commands);
        list.SetGraphicsRootDescriptorTable(frame.textureParameter,
                                            D3D12_GPU_DESCRIPTOR_HANDLE{frame.texture});
        list.DrawIndexedInstanced(static_cast<UINT>(run.quads.size() * 6), 1,
                                  static_cast<UINT>(run.first * 6), 0, 0);
    }

    // The driver binds its own buffers, pipeline and texture again before it draws in this frame.
    void EndBatch(int /*blend*/) override { Target().ResetDeviceState(); }

    void RetireBuffers(FrameBuffers& buffers) {
        DriverReleaseWhenDone(Target(), buffers.vertices.Detach());
        DriverReleaseWhenDone(Target(), buffers.indices.Detach());
    }

    ID3D12Device& device_;
    std::array<FrameBuffers, D3D12_FRAMES_IN_FLIGHT> frames_;
    int state_ = DUAL_SOURCE_BLEND_STATE;
};

}  // namespace

std::unique_ptr<BatchedReference> CreateDirect3D12Reference(RenderDriver& driver, std::size_t capacity) {
    return std::make_unique<BatchedD3D12Reference>(driver, capacity);
}
