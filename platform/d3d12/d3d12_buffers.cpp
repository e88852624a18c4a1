// Buffers for the Direct3D 12 driver and the tools on its device, and the driver's vertex ring.
#include "platform/d3d12/d3d12_buffers.h"

#include <limits>
#include <utility>

#include "platform/platform_error.h"
#include "platform/win32/hresult_text.h"

namespace {

// Direct3D 12 describes a buffer as a one-row resource: the byte count goes into Width, the other
// extents must be 1, the format stays unknown and the layout must be row-major.
D3D12_RESOURCE_DESC BufferDescription(UINT64 bytes) {
    D3D12_RESOURCE_DESC description{};
    description.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    description.Width = bytes;
    description.Height = 1;
    description.DepthOrArraySize = 1;
    description.MipLevels = 1;
    description.SampleDesc.Count = 1;
    description.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    return description;
}

}  // namespace

// A host-visible buffer (upload or read-back heap) in the state its heap requires.
ComPtr<ID3D12Resource> CreateHostBuffer(ID3D12Device& device, D3D12_HEAP_TYPE heapType, UINT64 bytes,
                                        HRESULT& result) {
    D3D12_HEAP_PROPERTIES heap{};
    heap.Type = heapType;
    const D3D12_RESOURCE_DESC description = BufferDescription(bytes);
    // Direct3D 12 fixes these states by heap type: an upload buffer is created as GENERIC_READ and
    // a read-back buffer as COPY_DEST, and neither may be transitioned away later.
    const D3D12_RESOURCE_STATES state = heapType == D3D12_HEAP_TYPE_UPLOAD ? D3D12_RESOURCE_STATE_GENERIC_READ
                                                                           : D3D12_RESOURCE_STATE_COPY_DEST;
    ComPtr<ID3D12Resource> buffer;
    result = device.CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &description, state, nullptr,
                                            __uuidof(ID3D12Resource), reinterpret_cast<void**>(buffer.Put()));
    return buffer;
}

ComPtr<ID3D12Resource> CreateDeviceBuffer(ID3D12Device& device, UINT64 bytes, HRESULT& result) {
    D3D12_HEAP_PROPERTIES heap{};
    heap.Type = D3D12_HEAP_TYPE_DEFAULT;
    const D3D12_RESOURCE_DESC description = BufferDescription(bytes);
    ComPtr<ID3D12Resource> buffer;
    result = device.CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &description, D3D12_RESOURCE_STATE_COMMON,
                                            nullptr, __uuidof(ID3D12Resource), reinterpret_cast<void**>(buffer.Put()));
    return buffer;
}

void* MapWhole(ID3D12Resource& buffer, HRESULT& result, bool read) {
    void* mapped = nullptr;
    // An empty range tells the driver that the host will not read the mapping; a null range means
    // it may read the whole buffer. Check `result` before using the pointer.
    const D3D12_RANGE nothing{0, 0};
    result = buffer.Map(0, read ? nullptr : &nothing, &mapped);
    return mapped;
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

void D3D12VertexRing::Allocate(std::uint32_t quads) {
    HRESULT result = S_OK;
    ComPtr<ID3D12Resource> buffer = CreateHostBuffer(
        *device_, D3D12_HEAP_TYPE_UPLOAD, UINT64{quads} * VERTICES_PER_QUAD * sizeof(ModeVertex), result);
    if (FAILED(result)) throw PlatformError(FailedCallText("CreateCommittedResource (vertex ring)", result));
    void* mapped = MapWhole(*buffer, result, false);
    if (FAILED(result)) throw PlatformError(FailedCallText("Map (vertex ring)", result));
    if (current_) retired_.push_back(std::move(current_));
    current_ = std::move(buffer);
    vertices_ = static_cast<ModeVertex*>(mapped);
    capacity_ = quads;
    used_ = 0;
}

// The larger buffer is bound on `list` at once, for the rest of the frame's draws.
void D3D12VertexRing::Grow(ID3D12GraphicsCommandList& list) {
    // A vertex buffer view's size is 32-bit.
    constexpr std::uint32_t LARGEST =
        std::numeric_limits<UINT>::max() / (VERTICES_PER_QUAD * sizeof(ModeVertex));
    if (capacity_ >= LARGEST) throw PlatformError("more quads in one frame than a vertex buffer holds");
    Allocate(capacity_ > LARGEST / 2 ? LARGEST : capacity_ * 2);
    const D3D12_VERTEX_BUFFER_VIEW view = View();
    list.IASetVertexBuffers(0, 1, &view);
}
