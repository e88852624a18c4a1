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
    // An ID3D12Device and the IDXGIAdapter1 it stands for, to draw on instead of a device of
    // d3d12.dll's, so that a tool can count the driver's calls; the DXGI factory is then the adapter's.
    // The driver takes a reference to each. Null: the driver chooses its own adapter and device.
    void* device = nullptr;
    void* adapter = nullptr;
};

// The window must outlive the driver. Throws PlatformError naming what is missing (d3d12.dll, dxgi.dll,
// d3dcompiler_47.dll, a device at feature level 11_0) or which call failed.
std::unique_ptr<RenderDriver> CreateDirect3D12Driver(Window& window, D3D12DriverOptions options = {});

// Frames the driver records ahead of the device, each with a slot of its own.
inline constexpr int kD3D12FramesInFlight = 2;

// For developer tools that record draws into the driver's open frame (a batched yardstick). The
// pointers are the driver's (ID3D12Device*, ID3D12GraphicsCommandList*, ID3D12PipelineState*), the
// list has the frame's root signature, descriptor heap, target and viewport bound; `textureTable` is
// the GPU descriptor handle of the texture asked for, bound at root parameter `textureParameter`.
// The frame's slot is free for the tool's own buffers: the device is done with its last frame. After
// drawing, the tool calls the driver's ResetDeviceState. Throws PlatformError for a driver not made by
// CreateDirect3D12Driver.
struct D3D12DriverAccess {
    void* device = nullptr;
    void* commands = nullptr;
    void* pipeline = nullptr;
    unsigned long long textureTable = 0;
    unsigned textureParameter = 0;
    int frameSlot = 0;
};
// `blendState` indexes the 2D layer's kBlendStates (the dual-source state or a mode's).
D3D12DriverAccess Direct3D12DriverFrame(RenderDriver& driver, int texture, int blendState);
void* Direct3D12DriverDevice(RenderDriver& driver);
// Takes over the caller's reference to `object` (a COM object made on the driver's device, such as a
// tool's buffer that frames recorded so far may read) and releases it once the device has finished
// those frames, at the latest when the driver is destroyed, after its last wait.
void Direct3D12DriverReleaseWhenDone(RenderDriver& driver, void* object);
