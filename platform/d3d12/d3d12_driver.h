// The Direct3D 12 back end of the 2D layer: a flip-model swap chain on the direct queue, two frames in
// flight behind a fence, and one indexed draw per DrawQuad from a per-frame upload-heap vertex ring.
#pragma once

#include <functional>
#include <memory>

#include "platform/gfx2d/render_driver.h"
#include "platform/window/window.h"

// The calls whose results the driver acts on, in the order a frame makes them.
enum class D3D12Call { Close, Signal, Present, SetEventOnCompletion };

struct D3D12DriverOptions {
    // Sees each result (an HRESULT) of the calls above and returns the one the driver acts on, so a
    // test can run the failure paths on a healthy device. Empty: the device's results stand.
    std::function<long(D3D12Call call, long result)> resultFilter;
};

// The window must outlive the driver. Throws PlatformError naming what is missing (d3d12.dll, dxgi.dll,
// d3dcompiler_47.dll, a device at feature level 11_0) or which call failed.
std::unique_ptr<RenderDriver> CreateDirect3D12Driver(Window& window, D3D12DriverOptions options = {});

// Frames the driver records ahead of the device, each with a slot of its own.
inline constexpr int kD3D12FramesInFlight = 2;

// For developer tools that draw through the driver's device (platform/gfx2d/native_device.h): takes over
// the caller's reference to `object` (a COM object made on the driver's device, such as a tool's buffer
// that frames recorded so far may read) and releases it once the device has finished those frames, at
// the latest when the driver is destroyed, after its last wait. Throws PlatformError for a driver not
// made by CreateDirect3D12Driver.
void Direct3D12DriverReleaseWhenDone(RenderDriver& driver, void* object);
