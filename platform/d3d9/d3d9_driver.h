// The Direct3D 9 back end of the 2D layer: a windowed device on the program's window, managed
// textures, pre-transformed quads, and recovery from a lost device.
#pragma once

#include <functional>
#include <memory>

#include "platform/gfx2d/render_driver.h"
#include "platform/window/window.h"

// The device calls whose answers decide the lost-device path.
enum class D3D9Call { Present, TestCooperativeLevel, Reset };

struct D3D9DriverOptions {
    // Sees each answer (an HRESULT) of the calls above and returns the one the driver acts on, so a
    // test can run the lost-device path on a healthy device. Empty: the device's answers stand.
    std::function<long(D3D9Call call, long result)> resultFilter;
    // Pads every texture to power-of-two sides as devices without non-power-of-two support need;
    // otherwise that happens only when the device's caps ask for it.
    bool forcePowerOfTwoTextures = false;
};

// The window must outlive the driver, and the driver must be destroyed before the window: the device
// belongs to the window's surface. Throws PlatformError naming the failed call and its HRESULT.
std::unique_ptr<RenderDriver> CreateDirect3D9Driver(Window& window);
std::unique_ptr<RenderDriver> CreateDirect3D9Driver(Window& window, D3D9DriverOptions options);
