// Data for the Direct3D 12 driver's video memory, in two halves: staging (the destination in the
// default heap and an upload buffer holding the data in the copy's layout) and the commands that copy
// it across and make it readable. The driver runs the commands on a list of its own and waits for
// them; the upload buffer may go once they are done.
#pragma once

#include "platform/win32/windows_include.h"
// Methods that return structures take an explicit return slot, as the API's own DLLs expect.
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include <d3d12.h>

#include <string>

#include "platform/win32/com_ptr.h"

struct D3D12TextureUpload {
    ComPtr<ID3D12Resource> texture;  // null when staging failed
    ComPtr<ID3D12Resource> upload;
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint{};
};

// A texture of `width` x `height` texels of `texelBytes` each, rows from the top, in the copy-destination
// state, and its texels in an upload buffer. Empty with `failure` naming the call that failed.
D3D12TextureUpload StageD3D12Texture(ID3D12Device& device, int width, int height, DXGI_FORMAT format,
                                     int texelBytes, const void* texels, std::string& failure);
// The copy, then the texture readable by the pixel shaders (images) and the vertex shader (the weights).
void RecordTextureCopy(ID3D12GraphicsCommandList& list, const D3D12TextureUpload& upload);

struct D3D12QuadIndexUpload {
    ComPtr<ID3D12Resource> indices;
    ComPtr<ID3D12Resource> upload;
};

// The quads' index buffer in the default heap, as Direct3D 11's immutable one, so that each draw reads
// its indices from video memory, not across the bus from an upload heap (which Microsoft's
// D3D12_HEAP_TYPE documentation meant for data the CPU writes once and the GPU reads once, short of
// the GPU's full bandwidth). Throws DxgiCallError.
D3D12QuadIndexUpload StageQuadIndices(ID3D12Device& device);
// The copy, then the buffer in the index-buffer state.
void RecordQuadIndexCopy(ID3D12GraphicsCommandList& list, const D3D12QuadIndexUpload& upload);
// The view of the index buffer the copy filled.
D3D12_INDEX_BUFFER_VIEW QuadIndexView(ID3D12Resource& indices);
