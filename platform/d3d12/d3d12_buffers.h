// Buffers in host-visible memory (upload and read-back heaps) and in video memory, for the Direct3D 12
// driver and the tools that draw on its device.
#pragma once

#include "platform/windows/windows_include.h"
// Methods that return structures take an explicit return slot, as the API's own DLLs expect.
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include <d3d12.h>

#include "platform/windows/com_ptr.h"

// A buffer of `bytes` on the upload or read-back heap, in the state its heap requires; `result` says
// whether it was made.
ComPtr<ID3D12Resource> CreateHostBuffer(ID3D12Device& device, D3D12_HEAP_TYPE heapType, UINT64 bytes,
                                        HRESULT& result);

// A buffer of `bytes` on the default heap (video memory), in the common state, which a copy into it
// promotes to COPY_DEST; `result` says whether it was made.
ComPtr<ID3D12Resource> CreateDeviceBuffer(ID3D12Device& device, UINT64 bytes, HRESULT& result);

// The whole buffer mapped; `read` when the host reads it back.
void* MapWhole(ID3D12Resource& buffer, HRESULT& result, bool read);
