// The Direct3D 9 back end of the 2D layer: a windowed device on the program's window, managed
// textures, pre-transformed quads, and recovery from a lost device.
#pragma once

#include <memory>

#include "platform/gfx2d/native_device.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/window/window.h"

// The window must outlive the driver, and the driver must be destroyed before the window: the device
// belongs to the window's surface. Throws PlatformError naming the failed call and its HRESULT. The
// hooks filter Present, TestCooperativeLevel and Reset, whose answers decide the lost-device path.
std::unique_ptr<RenderDriver> CreateDirect3D9Driver(Window& window, DriverTestHooks hooks = {});
