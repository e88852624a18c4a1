// Buffers in host-visible memory (upload and read-back heaps) and in video memory, for the Direct3D 12
// driver and the tools that draw on its device; and the driver's vertex ring, made of such buffers.
#pragma once

#include "platform/win32/windows_include.h"
// Methods that return structures take an explicit return slot, as the API's own DLLs expect.
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include <d3d12.h>

#include <cstdint>
#include <vector>

#include "platform/gfx2d/mode_vertex.h"
#include "platform/win32/com_ptr.h"

// A buffer of `bytes` on the upload or read-back heap, in the state its heap requires; `result` says
// whether it was made.
ComPtr<ID3D12Resource> CreateHostBuffer(ID3D12Device& device, D3D12_HEAP_TYPE heapType, UINT64 bytes,
                                        HRESULT& result);

// A buffer of `bytes` on the default heap (video memory), in the common state, which a copy into it
// promotes to COPY_DEST; `result` says whether it was made.
ComPtr<ID3D12Resource> CreateDeviceBuffer(ID3D12Device& device, UINT64 bytes, HRESULT& result);

// The whole buffer mapped; `read` when the host reads it back.
void* MapWhole(ID3D12Resource& buffer, HRESULT& result, bool read);

// A barrier moving every subresource of `resource` from one state to another.
D3D12_RESOURCE_BARRIER TransitionBarrier(ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                                         D3D12_RESOURCE_STATES after);

// Where one frame's quads go: an upload-heap buffer per frame in flight, written front to back. When
// a frame needs more room, a buffer twice the size takes over for the rest of that frame and keeps
// serving later frames; the old one is kept until the frame that used it is done. (The Vulkan
// driver's ring keeps the same policy.)
class D3D12VertexRing {
public:
    static constexpr std::uint32_t VERTICES_PER_QUAD = 4;

    D3D12VertexRing() = default;
    // Throws PlatformError.
    D3D12VertexRing(ID3D12Device& device, std::uint32_t quads) : device_(&device) { Allocate(quads); }

    // Once the frame that last used this ring is done: back to the front, earlier buffers freed.
    void StartFrame() {
        used_ = 0;
        if (!retired_.empty()) retired_.clear();
    }

    // Room for the next quad's four vertices and the index of its first vertex in the buffer bound
    // on `list` from then on.
    ModeVertex* NextQuad(ID3D12GraphicsCommandList& list, INT& firstVertex) {
        if (used_ == capacity_) Grow(list);
        firstVertex = static_cast<INT>(used_ * VERTICES_PER_QUAD);
        return vertices_ + used_++ * VERTICES_PER_QUAD;
    }

    D3D12_VERTEX_BUFFER_VIEW View() const {
        return {current_->GetGPUVirtualAddress(),
                static_cast<UINT>(capacity_ * VERTICES_PER_QUAD * sizeof(ModeVertex)), sizeof(ModeVertex)};
    }

private:
    void Allocate(std::uint32_t quads);
    void Grow(ID3D12GraphicsCommandList& list);

    ID3D12Device* device_ = nullptr;
    ComPtr<ID3D12Resource> current_;
    std::vector<ComPtr<ID3D12Resource>> retired_;
    ModeVertex* vertices_ = nullptr;
    std::uint32_t capacity_ = 0;
    std::uint32_t used_ = 0;
};
