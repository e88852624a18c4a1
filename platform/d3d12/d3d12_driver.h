// The Direct3D 12 back end of the 2D layer: a flip-model swap chain on the direct queue, two frames in
// flight behind a fence, and one indexed draw per DrawQuad from a per-frame upload-heap vertex ring.
#pragma once

#include <memory>

#include "platform/gfx2d/native_device.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/window/window.h"

// The window must outlive the driver. Throws PlatformError naming what is missing (d3d12.dll, dxgi.dll,
// d3dcompiler_47.dll, a device at feature level 11_0) or which call failed. The hooks filter Close,
// Signal, Present and SetEventOnCompletion, in the order a frame makes them.
std::unique_ptr<RenderDriver> CreateDirect3D12Driver(Window& window, DriverTestHooks hooks = {});

// Frames the driver records ahead of the device, each with a slot of its own.
inline constexpr int D3D12_FRAMES_IN_FLIGHT = 2;
