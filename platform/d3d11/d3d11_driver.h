// The Direct3D 11 back end of the 2D layer: a device of feature level 10_0 or higher on the first
// hardware adapter (else WARP), a flip-model swap chain on the program's window (platform/dxgi), one
// DrawIndexed per quad from a dynamic vertex ring, and the shared dual-source path for mixed frames.
// d3d11.dll, dxgi.dll and d3dcompiler_47.dll are loaded at run time.
#pragma once

#include <memory>

#include "platform/gfx2d/native_device.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/window/window.h"

// The window must outlive the driver. Throws PlatformError: "no Direct3D 11 on this system: ..." when a
// DLL or its entry point is missing, "cannot set up Direct3D 11: ..." naming the failed call otherwise.
// A call that fails mid-run on a removed device throws PlatformError naming the call, its HRESULT and
// the device's removal reason. The hooks filter Present, Map and GetDeviceRemovedReason, the calls
// whose answers decide whether the device is gone.
std::unique_ptr<RenderDriver> CreateDirect3D11Driver(Window& window, DriverTestHooks hooks = {});
