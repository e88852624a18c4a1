// Copies into the Direct3D 12 driver's video memory: textures and the quads' index buffer.
#include "platform/d3d12/d3d12_upload.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/d3d12/d3d12_buffers.h"
#include "platform/d3d12/d3d12_call_check.h"
#include "platform/gfx2d/mode_vertex.h"
#include "platform/win32/hresult_text.h"

// Makes the texture in video memory and an upload buffer with its texels; nothing is copied
// between them until RecordTextureCopy's commands run. The source rows must be tightly packed,
// width * texelBytes each. On failure the result is a fresh empty structure, not the half-filled
// one, so a null texture is a reliable sign of failure even when the texture itself had been made.
D3D12TextureUpload StageD3D12Texture(ID3D12Device& device, int width, int height, DXGI_FORMAT format,
                                     int texelBytes, const void* texels, std::string& failure) {
    D3D12_RESOURCE_DESC description{};
    description.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    description.Width = static_cast<UINT64>(width);
    description.Height = static_cast<UINT>(height);
    description.DepthOrArraySize = 1;
    description.MipLevels = 1;
    description.Format = format;
    description.SampleDesc.Count = 1;
    description.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    D3D12_HEAP_PROPERTIES heap{};
    // The CPU cannot map a default-heap texture, which is why the texels need a second resource.
    heap.Type = D3D12_HEAP_TYPE_DEFAULT;
    D3D12TextureUpload staged;
    HRESULT result = device.CreateCommittedResource(
        &heap, D3D12_HEAP_FLAG_NONE, &description, D3D12_RESOURCE_STATE_COPY_DEST, nullptr,
        __uuidof(ID3D12Resource), reinterpret_cast<void**>(staged.texture.Put()));
    if (FAILED(result)) {
        failure = FailedCallText("CreateCommittedResource", result);
        return {};
    }

    // The texels go through an upload buffer in the copy's row layout (rows aligned to 256 bytes).
    UINT64 uploadBytes = 0;
    // Gives the row pitch and the total size the copy requires. A texture 100 texels wide at 4
    // bytes has 400-byte rows and a pitch of 512; with 3 rows the total is 2 * 512 + 400 = 1424,
    // as the last row is not padded.
    device.GetCopyableFootprints(&description, 0, 1, 0, &staged.footprint, nullptr, nullptr, &uploadBytes);
    staged.upload = CreateHostBuffer(device, D3D12_HEAP_TYPE_UPLOAD, uploadBytes, result);
    if (FAILED(result)) {
        failure = FailedCallText("CreateCommittedResource (upload)", result);
        return {};
    }
    auto* mapped = static_cast<std::uint8_t*>(MapWhole(*staged.upload, result, false));
    if (FAILED(result)) {
        failure = FailedCallText("Map", result);
        return {};
    }
    const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& footprint = staged.footprint;
    // Source rows advance by rowBytes, destination rows by the pitch. In the 100-texel example row
    // 2 is read from byte 800 and written at byte 1024. Copying a whole pitch per row would run
    // past both buffers at the last one.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(texelBytes);
    for (int y = 0; y < height; ++y)
        std::memcpy(mapped + footprint.Offset + static_cast<std::size_t>(y) * footprint.Footprint.RowPitch,
                    static_cast<const std::uint8_t*>(texels) + static_cast<std::size_t>(y) * rowBytes,
                    rowBytes);
    staged.upload->Unmap(0, nullptr);
    return staged;
}

// Only records commands, so both resources must stay alive until the device has executed the list.
void RecordTextureCopy(ID3D12GraphicsCommandList& list, const D3D12TextureUpload& upload) {
    D3D12_TEXTURE_COPY_LOCATION destination{};
    destination.pResource = upload.texture.Get();
    destination.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    destination.SubresourceIndex = 0;
    D3D12_TEXTURE_COPY_LOCATION source{};
    source.pResource = upload.upload.Get();
    source.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    // The source is a plain buffer, so the footprint has to tell the device its format, size and
    // row pitch.
    source.PlacedFootprint = upload.footprint;
    list.CopyTextureRegion(&destination, 0, 0, 0, &source, nullptr);
    // Both the pixel shaders (images) and the vertex shader (the weights) read textures.
    const D3D12_RESOURCE_BARRIER toShader = TransitionBarrier(
        upload.texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST,
        D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE);
    // Recorded after the copy, and its starting state must match the COPY_DEST state the texture
    // was created in.
    list.ResourceBarrier(1, &toShader);
}

// Unlike texture staging, a failure here throws, so each result is checked before the pointer it
// belongs to is used.
D3D12QuadIndexUpload StageQuadIndices(ID3D12Device& device) {
    D3D12QuadIndexUpload staged;
    HRESULT result = S_OK;
    staged.upload = CreateHostBuffer(device, D3D12_HEAP_TYPE_UPLOAD, sizeof QUAD_TRIANGLE_INDICES, result);
    CheckD3D12Call(device, "CreateCommittedResource (index upload)", result);
    void* mapped = MapWhole(*staged.upload, result, false);
    CheckD3D12Call(device, "Map (index upload)", result);
    std::memcpy(mapped, QUAD_TRIANGLE_INDICES, sizeof QUAD_TRIANGLE_INDICES);
    staged.upload->Unmap(0, nullptr);

    staged.indices = CreateDeviceBuffer(device, sizeof QUAD_TRIANGLE_INDICES, result);
    CheckD3D12Call(device, "CreateCommittedResource (index buffer)", result);
    return staged;
}

// The transition follows the copy because the buffer must be a copy destination during it and an
// index buffer by the first draw.
void RecordQuadIndexCopy(ID3D12GraphicsCommandList& list, const D3D12QuadIndexUpload& upload) {
    list.CopyBufferRegion(upload.indices.Get(), 0, upload.upload.Get(), 0, sizeof QUAD_TRIANGLE_INDICES);
    const D3D12_RESOURCE_BARRIER toIndices = TransitionBarrier(
        upload.indices.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_INDEX_BUFFER);
    list.ResourceBarrier(1, &toIndices);
}

// The view holds just an address, a size and a format, and keeps no reference: the buffer must
// outlive every draw that uses it. R16_UINT requires QUAD_TRIANGLE_INDICES to have 16-bit
// elements.
D3D12_INDEX_BUFFER_VIEW QuadIndexView(ID3D12Resource& indices) {
    return {indices.GetGPUVirtualAddress(), sizeof QUAD_TRIANGLE_INDICES, DXGI_FORMAT_R16_UINT};
}
