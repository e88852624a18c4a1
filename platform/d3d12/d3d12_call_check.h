// A failed call on the Direct3D 12 driver's device, as the driver reports it: DxgiCallError with the
// device's removal reason, asked for only once the call has failed.
#pragma once

#include "platform/win32/windows_include.h"
// Methods that return structures take an explicit return slot, as the API's own DLLs expect.
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include <d3d12.h>

#include "platform/dxgi/dxgi_presentation.h"

inline DeviceRemovedReason D3D12RemovedReason(ID3D12Device& device) {
    return [device = &device] { return static_cast<long>(device->GetDeviceRemovedReason()); };
}

// Throws DxgiCallError(call, result, ...) when `result` is a failure.
inline void CheckD3D12Call(ID3D12Device& device, const char* call, HRESULT result) {
    if (FAILED(result)) throw DxgiCallError(call, result, D3D12RemovedReason(device));
}
